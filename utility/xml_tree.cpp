/*
 * Copies an XmlReader parse into a tree of XmlNode objects. loadFromText runs the reader, keeps
 * its error text, then walks elements depth-first with a stack of open nodes instead of recursion.
 * Each node gets its tag, text and deduplicated attributes. The destructor likewise frees subtrees
 * with an explicit list.
 */
#include "utility/xml_tree.h"

#include <unordered_map>

#include "utility/xml_reader.h"

namespace utility {

XmlNode::~XmlNode() {
    // Take the subtree apart level by level: letting each node destroy its children would recurse as deep
    // as the document nests.
    std::vector<std::unique_ptr<XmlNode>> pending = std::move(children_);
    while (!pending.empty()) {
        std::unique_ptr<XmlNode> node = std::move(pending.back());
        pending.pop_back();
        // Moving the grandchildren out first leaves node with no children, so its own destructor,
        // run at the end of this iteration, finds nothing to recurse into.
        for (auto& child : node->children_) pending.push_back(std::move(child));
        node->children_.clear();
    }
}

std::wstring XmlNode::attribute(const std::wstring& name) const {
    for (const auto& [key, value] : attributes_)
        if (key == name) return value;
    return {};
}

const XmlNode* XmlNode::child(int index) const {
    if (index < 0 || size_t(index) >= children_.size()) return nullptr;
    return children_[size_t(index)].get();
}

void XmlNode::setAttributes(std::vector<std::pair<std::wstring, std::wstring>> attributes) {
    attributes_.clear();
    // Maps each name to its slot in attributes_: for a=1, b=2, a=3 the result is a=3, b=2.
    std::unordered_map<std::wstring, size_t> place;
    for (auto& [name, value] : attributes) {
        auto [it, added] = place.emplace(name, attributes_.size());
        if (added)
            attributes_.emplace_back(std::move(name), std::move(value));
        else
            attributes_[it->second].second = std::move(value);
    }
}

bool XmlTree::loadFromText(const std::wstring& text) {
    root_.reset();
    XmlReader reader;
    bool wellFormed = reader.setDoc(text);
    errorText_ = reader.getResult();
    if (!wellFormed) return false;
    if (!reader.findElem()) return true;
    auto root = std::make_unique<XmlNode>();
    root->tag_ = reader.getTagName();
    root->setAttributes(reader.getAttribs());
    reader.intoElem();
    // The open nodes from the root down to the level the reader walks; no recursion, however deep.
    std::vector<XmlNode*> levels{root.get()};
    while (!levels.empty()) {
        // An exhausted level pops one open node; popping the root empties the stack and ends the
        // walk.
        if (!reader.findElem()) {
            reader.outOfElem();
            levels.pop_back();
            continue;
        }
        auto node = std::make_unique<XmlNode>();
        node->tag_ = reader.getTagName();
        node->data_ = reader.getData();
        node->setAttributes(reader.getAttribs());
        XmlNode* added = node.get();
        levels.back()->children_.push_back(std::move(node));
        // Entering the new element makes its children be read before its later siblings.
        if (reader.intoElem()) levels.push_back(added);
    }
    root_ = std::move(root);
    return true;
}

}  // namespace utility
