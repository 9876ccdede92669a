#pragma once
// The element structure of an XML document copied into plain nodes, for readers that walk a whole small
// document (the language bundles). Built with XmlReader; any input is safe: building and destroying the tree
// are iterative, so deep nesting costs heap, not stack.
//
// Not thread-safe: one object belongs to one thread at a time; a loaded tree may be read from any thread.
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace utility {

class XmlNode {
public:
    XmlNode() = default;
    ~XmlNode();
    XmlNode(const XmlNode&) = delete;
    XmlNode& operator=(const XmlNode&) = delete;

    const std::wstring& tag() const { return tag_; }
    // The element's text (XmlReader::getData); empty for the root.
    const std::wstring& data() const { return data_; }
    // The value of the named attribute, empty when absent.
    std::wstring attribute(const std::wstring& name) const;
    // In document order, names unique: a repeated name keeps its first place and takes the later value.
    const std::vector<std::pair<std::wstring, std::wstring>>& attributes() const { return attributes_; }
    int childCount() const { return int(children_.size()); }
    // Null for an index out of range, negative ones included.
    const XmlNode* child(int index) const;

private:
    friend class XmlTree;
    void setAttributes(std::vector<std::pair<std::wstring, std::wstring>> attributes);

    std::wstring tag_;
    std::wstring data_;
    std::vector<std::pair<std::wstring, std::wstring>> attributes_;
    std::vector<std::unique_ptr<XmlNode>> children_;
};

class XmlTree {
public:
    // Replaces the tree with the document's elements. False, leaving the tree empty, when the document is not
    // well-formed; errorText() then says why.
    bool loadFromText(const std::wstring& text);
    // The root element, or null before a successful load.
    const XmlNode* root() const { return root_.get(); }
    // The reader's errors of the last load, joined with ", "; empty after a clean load.
    const std::wstring& errorText() const { return errorText_; }

private:
    std::unique_ptr<XmlNode> root_;
    std::wstring errorText_;
};

}  // namespace utility
