// The XML reader behind the language bundles: the whole cursor walk over a document (every node, its name,
// attributes and text), and the tree the bundle loader builds from it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_support.h"
#include "utility/xml_reader.h"
#include "utility/xml_tree.h"

using utility::XmlReader;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::wstring text = fuzz::textOf(data, size);
    size_t seen = 0;

    XmlReader reader;
    const bool wellFormed = reader.setDoc(text);
    if (wellFormed != reader.isWellFormed()) __builtin_trap();

    // Every node at every level; a walk can step in at most once per element, so it ends.
    int depth = 0;
    size_t steps = 0;
    for (;;) {
        if (++steps > 4 * text.size() + 16) __builtin_trap();
        const int type = reader.findNode();
        if (type == 0) {
            if (depth == 0 || !reader.outOfElem()) break;
            --depth;
            continue;
        }
        if (type != reader.getNodeType()) __builtin_trap();
        seen += reader.getTagName().size() + reader.getData().size();
        if (type == XmlReader::kElement) {
            for (const auto& [name, value] : reader.getAttribs()) seen += value.size() + reader.getAttrib(name).size();
            for (int i = -1; i < 3; ++i) seen += reader.getAttribName(i).size();
            if (!reader.intoElem()) __builtin_trap();
            ++depth;
        }
    }

    // findElem's own walk over the top level, then the tree.
    reader.setDoc(text);
    while (reader.findElem()) seen += reader.getTagName().size();

    utility::XmlTree tree;
    const bool loaded = tree.loadFromText(text);
    if (loaded != wellFormed) __builtin_trap();
    if (loaded != (tree.root() != nullptr)) __builtin_trap();
    std::vector<const utility::XmlNode*> pending;
    if (tree.root()) pending.push_back(tree.root());
    while (!pending.empty()) {
        const utility::XmlNode* node = pending.back();
        pending.pop_back();
        seen += node->tag().size() + node->data().size() + node->attribute(L"id").size();
        if (node->child(-1) || node->child(node->childCount())) __builtin_trap();
        for (int i = 0; i < node->childCount(); ++i) pending.push_back(node->child(i));
    }
    seen += XmlReader::decodeText(text).size();
    fuzz::keep(seen);
    return 0;
}
