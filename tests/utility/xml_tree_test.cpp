/*
 * Tests that XmlTree turns wide-character XML text into a tree of nodes, compared through a text
 * outline of that tree. It also checks that out-of-range node lookups give null or an empty
 * string, and that a failed load clears any earlier tree and sets an error text. The last test
 * loads, walks and frees a very deeply nested document. Each check loads into an XmlTree and reads
 * root() and errorText() only after loadFromText has returned.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "utility/xml_tree.h"

using utility::XmlNode;
using utility::XmlTree;

namespace {

// One line per node, indented by depth: tag, attributes, data.
std::wstring outline(const XmlNode* root) {
    std::wstring out;
    // The outline is built in preorder from an explicit stack of (node, depth) pairs rather than
    // by recursion.
    std::vector<std::pair<const XmlNode*, int>> pending{{root, 0}};
    while (!pending.empty()) {
        auto [node, depth] = pending.back();
        pending.pop_back();
        // Two spaces of indent per level, so a node at depth 2 starts with four spaces.
        out += std::wstring(size_t(depth) * 2, L' ') + node->tag();
        for (const auto& [name, value] : node->attributes()) out += L" " + name + L"=" + value;
        // Data appears in brackets only when it is not empty, so an element without text shows
        // just its tag and attributes.
        if (!node->data().empty()) out += L" [" + node->data() + L"]";
        out += L"\n";
        // Children are pushed last to first so that child 0 is popped first and document order is
        // kept: for children a and c, c is pushed, then a, and a prints first.
        for (int i = node->childCount() - 1; i >= 0; --i) pending.push_back({node->child(i), depth + 1});
    }
    return out;
}

TEST(XmlTree, BuildsTheElementStructure) {
    struct Case {
        const wchar_t* text;
        const wchar_t* outline;
    } cases[] = {
        {L"\uFEFF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<StringBundle ver=\"100\">\n"
         L"  <String id=\"protocol_accept_btn\">&lt;u #666666&gt;license&lt;/u&gt;</String>\n"
         L"  <String id=\"empty\"/>\n"
         L"</StringBundle>\n",
         L"StringBundle ver=100\n"
         L"  String id=protocol_accept_btn [<u #666666>license</u>]\n"
         L"  String id=empty\n"},
        // The root keeps no data; an element with children has none either.
        {L"<r>root text<a x='1' y=\"2\">A<b>B</b></a><c>C<!-- no -->D</c></r>",
         L"r\n"
         L"  a x=1 y=2\n"
         L"    b [B]\n"
         L"  c [CD]\n"},
        // A repeated attribute keeps its first place and takes the later value.
        {L"<r a='1' b='2' a='3'/>", L"r a=3 b=2\n"},
    };
    for (const auto& c : cases) {
        // The case index is the pointer difference into the cases array, so a failure names the
        // case that broke.
        SCOPED_TRACE(testing::Message() << "case #" << (&c - cases));
        XmlTree tree;
        ASSERT_TRUE(tree.loadFromText(c.text)) << tree.errorText();
        ASSERT_NE(tree.root(), nullptr);
        EXPECT_EQ(outline(tree.root()), c.outline);
        EXPECT_EQ(tree.errorText(), L"");
    }
}

TEST(XmlTree, NodeAccessorsOutOfRange) {
    XmlTree tree;
    ASSERT_TRUE(tree.loadFromText(L"<r><a id='x'>t</a></r>"));
    const XmlNode* root = tree.root();
    ASSERT_EQ(root->childCount(), 1);
    // Both -1 and childCount() are out of range and must give null.
    EXPECT_EQ(root->child(-1), nullptr);
    EXPECT_EQ(root->child(1), nullptr);
    const XmlNode* a = root->child(0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->attribute(L"id"), L"x");
    // A missing attribute reads as an empty string, the same as an attribute whose value is empty.
    EXPECT_EQ(a->attribute(L"missing"), L"");
    EXPECT_EQ(a->childCount(), 0);
    EXPECT_EQ(a->child(0), nullptr);
}

TEST(XmlTree, DocumentsThatAreNotWellFormedBuildNothing) {
    struct Case {
        const wchar_t* text;
        const wchar_t* errors;
    } cases[] = {
        {L"", L"Empty document"},
        {L"<?xml version=\"1.0\"?>", L"No root element"},
        {L"<a/><b/>", L"Root element has sibling"},
        {L"<StringBundle><String id='a'>x</String>", L"Element 'StringBundle' at offset 0 not ended"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case #" << (&c - cases));
        XmlTree tree;
        // A good load first: a failed one must not leave the old tree behind.
        ASSERT_TRUE(tree.loadFromText(L"<old/>"));
        EXPECT_FALSE(tree.loadFromText(c.text));
        // The earlier good load must not survive the failed one.
        EXPECT_EQ(tree.root(), nullptr);
        EXPECT_EQ(tree.errorText(), c.errors);
    }
}

// Building and destroying a tree nested far deeper than the stack could recurse.
TEST(XmlTree, DeepNestingBuildsAndFreesWithoutRecursion) {
    constexpr int kDepth = 200000;
    std::wstring text;
    for (int i = 0; i < kDepth; ++i) text += L"<n>";
    text += L"leaf";
    for (int i = 0; i < kDepth; ++i) text += L"</n>";
    auto tree = std::make_unique<XmlTree>();
    ASSERT_TRUE(tree->loadFromText(text));
    const XmlNode* node = tree->root();
    // Depth starts at 1 to count the root, so a chain of kDepth elements ends with depth equal to
    // kDepth.
    int depth = 1;
    // Follows the single child down until it reaches the leaf, which has no children.
    while (node->childCount() == 1) {
        node = node->child(0);
        ++depth;
    }
    EXPECT_EQ(depth, kDepth);
    EXPECT_EQ(node->data(), L"leaf");
    // Reloading frees the old tree, and so does destruction.
    ASSERT_TRUE(tree->loadFromText(text));
    // Destroys the deep tree here, inside the test, rather than at scope exit.
    tree.reset();
}

}  // namespace
