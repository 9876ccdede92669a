// The layout reader: a document in any of its three encodings (the first byte picks one), then every
// element, attribute and text of the tree it made.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_support.h"
#include "skinui/resources/markup.h"

using SkinUI::CMarkupDocument;
using SkinUI::CMarkupNode;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int encoding = data[0] % 3;
    CMarkupDocument doc;
    const bool loaded = doc.LoadFromMem(data + 1, size - 1, encoding);
    if (!loaded && doc.IsValid()) __builtin_trap();
    if (!loaded && doc.GetLastErrorMessage().size() > CMarkupDocument::kMaxErrorMessage) __builtin_trap();
    if (!loaded && doc.GetLastErrorLocation().size() > CMarkupDocument::kMaxErrorLocation) __builtin_trap();

    // Depth-first without recursion: the tree may be as deep as the reader allows.
    size_t seen = 0;
    std::vector<CMarkupNode> pending;
    if (doc.GetRoot().IsValid()) pending.push_back(doc.GetRoot());
    while (!pending.empty()) {
        CMarkupNode node = pending.back();
        pending.pop_back();
        seen += node.GetName().size() + node.GetValue().size();
        const int count = node.GetAttributeCount();
        if (count > CMarkupDocument::kMaxAttributes) __builtin_trap();
        for (int i = -1; i <= count; ++i) {
            const std::wstring& name = node.GetAttributeName(i);
            seen += name.size() + node.GetAttributeValue(i).size();
            if (i >= 0 && i < count && !node.HasAttribute(name)) __builtin_trap();
        }
        seen += node.GetAttributeValue(std::wstring_view(L"name")).size();
        if (node.HasSiblings()) pending.push_back(node.GetSibling());
        if (node.HasChildren()) pending.push_back(node.GetChild());
    }
    fuzz::keep(seen);
    return 0;
}
