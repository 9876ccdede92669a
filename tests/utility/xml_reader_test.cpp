#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "utility/xml_reader.h"

using utility::XmlReader;

namespace {

std::wstring repeat(const std::wstring& piece, size_t count) {
    std::wstring out;
    out.reserve(piece.size() * count);
    for (size_t i = 0; i < count; ++i) out += piece;
    return out;
}

// The text of the only element of `<a>content</a>`.
std::wstring dataOf(const std::wstring& content) {
    XmlReader reader;
    EXPECT_TRUE(reader.setDoc(L"<a>" + content + L"</a>")) << reader.getResult();
    EXPECT_TRUE(reader.findElem());
    return reader.getData();
}

TEST(XmlReader, WellFormednessVerdictsAndMessages) {
    struct Case {
        const wchar_t* text;
        bool wellFormed;
        const wchar_t* result;
    } cases[] = {
        {L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<StringBundle ver=\"100\">\n"
         L"  <String id=\"a\">A</String>\n</StringBundle>\n",
         true, L""},
        // A byte-order mark left in front of the declaration by the UTF-8 conversion does no harm.
        {L"\uFEFF<?xml version=\"1.0\"?><a/>", true, L""},
        {L"", false, L"Empty document"},
        {L" \r\n\t", false, L"No root element"},
        // The declaration is a processing instruction, not a root.
        {L"<?xml version=\"1.0\"?>", false, L"No root element"},
        {L"<a/><b/>", false, L"Root element has sibling"},
        {L"<a/><b/><c/>", false, L"Root element has sibling"},
        {L"<a></b></a>", false, L"No start tag for end tag 'b' at offset 3"},
        {L"</a>", false, L"No start tag for end tag 'a' at offset 0, No root element"},
        // Names match exactly, letter case included.
        {L"<a></A>", false, L"No start tag for end tag 'A' at offset 3, Element 'a' at offset 0 not ended"},
        {L"<a><b></a>", false, L"End tag 'a' at offset 6 does not match start tag 'b' at offset 3"},
        {L"<a><b><c>", false,
         L"Element 'c' at offset 6 not ended, Element 'b' at offset 3 not ended, Element 'a' at offset 0 not ended"},
        {L"<a>1 < 2</a>", false, L"Incorrect tag name character at offset 5"},
        {L"<a><1/></a>", false, L"Incorrect tag name character at offset 3"},
        {L"<a><!x></a>", false, L"Incorrect ! tag at offset 3"},
        {L"<a><!-x--></a>", false, L"Incorrect ! tag at offset 3"},
        // Truncated input: each construct names itself.
        {L"<a b='1", false, L"Element tag at offset 0 unterminated, No root element"},
        {L"<a b", false, L"Element tag at offset 0 unterminated, No root element"},
        {L"<a></a", false, L"Element end tag at offset 3 unterminated, Element 'a' at offset 0 not ended"},
        {L"<a><![CDATA[x]]", false, L"CDATA Section at offset 3 unterminated, Element 'a' at offset 0 not ended"},
        {L"<a><?pi x?", false, L"Processing instruction at offset 3 unterminated, Element 'a' at offset 0 not ended"},
        {L"<a><!-- x --", false, L"Comment at offset 3 unterminated, Element 'a' at offset 0 not ended"},
        {L"<!DOCTYPE a [<!ELEMENT a ANY>", false, L"Doctype at offset 0 unterminated, No root element"},
        {L"<a><", false, L"tag at offset 3 unterminated, Element 'a' at offset 0 not ended"},
        {L"<a><!", false, L"tag at offset 3 unterminated, Element 'a' at offset 0 not ended"},
        {L"<a><!-", false, L"tag at offset 3 unterminated, Element 'a' at offset 0 not ended"},
        {L"<!ELEMENT a", false, L"tag at offset 0 unterminated, No root element"},
        // Markup characters where they are only text.
        {L"<a b='x>y' c=\"p<q\">t</a>", true, L""},
        {L"<a><!-- </a> --></a>", true, L""},
        {L"<a><![CDATA[</a><b>]]></a>", true, L""},
        {L"<!DOCTYPE a [<!ELEMENT a ANY><!-- it's ] > -->]><a/>", true, L""},
        {L"<!DOCTYPE a SYSTEM \"a>b.dtd\"><a/>", true, L""},
        {L"<a>x > y</a>", true, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case #" << (&c - cases));
        XmlReader reader;
        EXPECT_EQ(reader.setDoc(c.text), c.wellFormed);
        EXPECT_EQ(reader.isWellFormed(), c.wellFormed);
        EXPECT_EQ(reader.getResult(), c.result);
    }
}

TEST(XmlReader, SetDocReplacesDocumentResultAndCursor) {
    XmlReader reader;
    EXPECT_FALSE(reader.setDoc(L"<a><b>"));
    ASSERT_TRUE(reader.setDoc(L"<c><d/></c>"));
    EXPECT_EQ(reader.getResult(), L"");
    ASSERT_TRUE(reader.findElem());
    EXPECT_EQ(reader.getTagName(), L"c");
    ASSERT_TRUE(reader.intoElem());
    ASSERT_TRUE(reader.setDoc(L"<e/>"));
    EXPECT_FALSE(reader.outOfElem());
    ASSERT_TRUE(reader.findElem());
    EXPECT_EQ(reader.getTagName(), L"e");
}

TEST(XmlReader, TextDecoding) {
    struct Case {
        const wchar_t* written;
        std::wstring decoded;
    } cases[] = {
        {L"&lt;u #666666&gt;license&lt;/u&gt;", L"<u #666666>license</u>"},
        {L"&quot;&apos;&amp;", L"\"'&"},
        {L"&#65;&#x41;&#x6a;&#x6A;", L"AAjj"},
        {L"&#x1F600;", L"\U0001F600"},
        {L"&#0000065;", L"A"},  // seven digits
        // Entities decode once.
        {L"&amp;lt;", L"&lt;"},
        // Not entities: copied as written.
        {L"&nbsp; &foo; & &", L"&nbsp; &foo; & &"},
        {L"&#; &#x; &#X41; &#65 &#x41", L"&#; &#x; &#X41; &#65 &#x41"},
        {L"&#00000065;", L"&#00000065;"},  // eight digits
        {L"&#xG;", L"&#xG;"},
        {L"a&lt", L"a&lt"},
        {L"&", L"&"},
        // Codes that are no characters.
        {L"&#0;|&#xD800;|&#x110000;|&#9999999;", L"\uFFFD|\uFFFD|\uFFFD|\uFFFD"},
        // Blanks stay as written.
        {L" \t two  spaces \n", L" \t two  spaces \n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case #" << (&c - cases));
        EXPECT_EQ(XmlReader::decodeText(c.written), c.decoded);
        EXPECT_EQ(dataOf(c.written), c.decoded);
    }
}

TEST(XmlReader, Attributes) {
    struct Case {
        const wchar_t* text;
        std::vector<std::wstring> names;
        std::vector<std::wstring> values;  // getAttrib of each name
    } cases[] = {
        {L"<a x=\"1\" y='2'/>", {L"x", L"y"}, {L"1", L"2"}},
        // Each quote kind is an ordinary character inside the other.
        {L"<a x=\"it's\" y='say \"hi\"'/>", {L"x", L"y"}, {L"it's", L"say \"hi\""}},
        {L"<a x = \"1\"\n\ty\t=\t'2' />", {L"x", L"y"}, {L"1", L"2"}},
        {L"<a x=1 y=two></a>", {L"x", L"y"}, {L"1", L"two"}},
        {L"<a x=\"a&amp;b &#65;&lt;\"/>", {L"x"}, {L"a&b A<"}},
        {L"<a x='' y=\"\"/>", {L"x", L"y"}, {L"", L""}},
        {L"<a flag other='1'/>", {L"flag", L"other"}, {L"", L"1"}},
        {L"<a href=x/></a>", {L"href"}, {L"x/"}},
        {L"<a x='>' y=\"/>\"></a>", {L"x", L"y"}, {L">", L"/>"}},
        // A repeated name: listed twice, the later value wins.
        {L"<a x=\"1\" x=\"2\"/>", {L"x", L"x"}, {L"2", L"2"}},
        {L"<a/>", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case #" << (&c - cases));
        XmlReader reader;
        ASSERT_TRUE(reader.setDoc(c.text)) << reader.getResult();
        ASSERT_TRUE(reader.findElem());
        std::vector<std::wstring> names;
        for (int i = 0; !reader.getAttribName(i).empty(); ++i) names.push_back(reader.getAttribName(i));
        EXPECT_EQ(names, c.names);
        std::vector<std::wstring> values;
        for (const auto& name : c.names) values.push_back(reader.getAttrib(name));
        EXPECT_EQ(values, c.values);
        auto all = reader.getAttribs();
        ASSERT_EQ(all.size(), c.names.size());
        for (size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i].first, c.names[i]);
        EXPECT_EQ(reader.getAttrib(L"missing"), L"");
        EXPECT_EQ(reader.getAttribName(-1), L"");
        EXPECT_EQ(reader.getAttribName(int(c.names.size())), L"");
    }
}

TEST(XmlReader, ElementData) {
    struct Case {
        const wchar_t* text;
        std::wstring data;
    } cases[] = {
        // Empty elements, however the slash is written.
        {L"<String/>", L""},
        {L"<String />", L""},
        {L"<String id=\"x\"/>", L""},
        {L"<String id='x' />", L""},
        {L"<String id=\"x\"\n/>", L""},
        {L"<String flag/>", L""},
        // A slash at the end of an unquoted value is part of it: the element goes on.
        {L"<String id=x/>text</String>", L"text"},
        {L"<a></a>", L""},
        {L"<a> spaced  out\n</a>", L" spaced  out\n"},
        // Child elements: no data of its own.
        {L"<a>x<b/>y</a>", L""},
        // Mixed content: text and raw CDATA, no comments or processing instructions.
        {L"<a>x<!-- c -->y<![CDATA[<z>&amp;]]>w<?pi d?>v&lt;</a>", L"xy<z>&amp;wv<"},
        {L"<a><![CDATA[]]></a>", L""},
        {L"<a><!DOCTYPE x>t</a>", L"t"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case #" << (&c - cases));
        XmlReader reader;
        ASSERT_TRUE(reader.setDoc(c.text)) << reader.getResult();
        ASSERT_TRUE(reader.findElem());
        EXPECT_EQ(reader.getData(), c.data);
    }
}

TEST(XmlReader, EmptyElementHasNoChildrenAndClosesItself) {
    XmlReader reader;
    ASSERT_TRUE(reader.setDoc(L"<r><String id=\"a\"/><String id=\"b\">B</String></r>"));
    ASSERT_TRUE(reader.findElem());
    ASSERT_TRUE(reader.intoElem());
    ASSERT_TRUE(reader.findElem());
    EXPECT_EQ(reader.getAttrib(L"id"), L"a");
    ASSERT_TRUE(reader.intoElem());
    EXPECT_FALSE(reader.findElem());
    ASSERT_TRUE(reader.outOfElem());
    ASSERT_TRUE(reader.findElem());
    EXPECT_EQ(reader.getAttrib(L"id"), L"b");
    EXPECT_EQ(reader.getData(), L"B");
}

TEST(XmlReader, Navigation) {
    XmlReader reader;
    ASSERT_TRUE(reader.setDoc(L"<r><a><a1/><a2/></a><b/>tail</r>"));
    // Nothing current yet.
    EXPECT_FALSE(reader.intoElem());
    EXPECT_FALSE(reader.outOfElem());
    EXPECT_EQ(reader.getTagName(), L"");
    EXPECT_EQ(reader.getData(), L"");
    EXPECT_EQ(reader.getNodeType(), 0);

    ASSERT_TRUE(reader.findElem());
    EXPECT_EQ(reader.getTagName(), L"r");
    EXPECT_FALSE(reader.findElem());  // the root has no sibling
    EXPECT_EQ(reader.getTagName(), L"r");
    ASSERT_TRUE(reader.intoElem());
    ASSERT_TRUE(reader.findElem());
    EXPECT_EQ(reader.getTagName(), L"a");
    ASSERT_TRUE(reader.intoElem());
    std::vector<std::wstring> tags;
    while (reader.findElem()) tags.push_back(reader.getTagName());
    EXPECT_EQ(tags, (std::vector<std::wstring>{L"a1", L"a2"}));
    // Back out: the former parent is current and the walk goes on after it.
    ASSERT_TRUE(reader.outOfElem());
    EXPECT_EQ(reader.getTagName(), L"a");
    ASSERT_TRUE(reader.findElem());
    EXPECT_EQ(reader.getTagName(), L"b");
    EXPECT_FALSE(reader.findElem());
    ASSERT_TRUE(reader.outOfElem());
    EXPECT_EQ(reader.getTagName(), L"r");
    EXPECT_FALSE(reader.outOfElem());
}

TEST(XmlReader, NodesOfEveryType) {
    XmlReader reader;
    ASSERT_TRUE(
        reader.setDoc(L"<?xml version=\"1.0\"?>\n<!-- note --><!DOCTYPE r [<!ENTITY e \"v\">]>"
                      L"<r>t&amp;<![CDATA[c]]><?go now?><!-- c2 --><e/>  </r>"));
    // One line per node: type, name and (for nodes other than elements) data.
    auto walk = [&] {
        std::vector<std::wstring> seen;
        while (int type = reader.findNode()) {
            EXPECT_EQ(reader.getNodeType(), type);
            std::wstring line = std::to_wstring(type) + L" " + reader.getTagName();
            if (type != XmlReader::kElement) line += L" [" + reader.getData() + L"]";
            seen.push_back(line);
        }
        return seen;
    };
    EXPECT_EQ(walk(), (std::vector<std::wstring>{
                          L"16 xml [<?xml version=\"1.0\"?>]",
                          L"4 #text [\n]",
                          L"32 #comment [ note ]",
                          L"64 r [<!DOCTYPE r [<!ENTITY e \"v\">]>]",
                          L"1 r",
                      }));
    // The walk ended on the root element: step into it.
    ASSERT_EQ(reader.getNodeType(), XmlReader::kElement);
    ASSERT_TRUE(reader.intoElem());
    EXPECT_EQ(walk(), (std::vector<std::wstring>{
                          L"2 #text [t&]",
                          L"8 #cdata-section [c]",
                          L"16 go [<?go now?>]",
                          L"32 #comment [ c2 ]",
                          L"1 e",
                          L"4 #text [  ]",
                      }));
    // On a node that is not an element there are no attributes and no way in.
    EXPECT_EQ(reader.getAttribName(0), L"");
    EXPECT_FALSE(reader.intoElem());
}

TEST(XmlReader, FindElemSkipsNodesFindNodeFound) {
    XmlReader reader;
    ASSERT_TRUE(reader.setDoc(L"<r><!-- c --><a/>text<b/></r>"));
    ASSERT_TRUE(reader.findElem());
    ASSERT_TRUE(reader.intoElem());
    EXPECT_EQ(reader.findNode(), XmlReader::kComment);
    ASSERT_TRUE(reader.findElem());
    EXPECT_EQ(reader.getTagName(), L"a");
    EXPECT_EQ(reader.findNode(), XmlReader::kText);
    ASSERT_TRUE(reader.findElem());
    EXPECT_EQ(reader.getTagName(), L"b");
    EXPECT_EQ(reader.findNode(), 0);
    EXPECT_FALSE(reader.findElem());
}

// A document that is not well-formed stays readable as far as it was understood.
TEST(XmlReader, IllFormedDocumentsStayReadable) {
    XmlReader reader;
    EXPECT_FALSE(reader.setDoc(L"<r><a>x</b>y</a><c>z</r>"));
    ASSERT_TRUE(reader.findElem());
    ASSERT_TRUE(reader.intoElem());
    ASSERT_TRUE(reader.findElem());
    EXPECT_EQ(reader.getTagName(), L"a");
    EXPECT_EQ(reader.getData(), L"xy");
    ASSERT_TRUE(reader.intoElem());
    EXPECT_EQ(reader.findNode(), XmlReader::kText);
    EXPECT_EQ(reader.findNode(), XmlReader::kLoneEndTag);
    EXPECT_EQ(reader.getTagName(), L"b");
    ASSERT_TRUE(reader.outOfElem());
    // <c> is closed by </r>.
    ASSERT_TRUE(reader.findElem());
    EXPECT_EQ(reader.getTagName(), L"c");
    EXPECT_EQ(reader.getData(), L"z");
    EXPECT_FALSE(reader.findElem());

    // Truncated inside a start tag: the elements before it are there.
    EXPECT_FALSE(reader.setDoc(L"<r><a>1</a><b x='"));
    ASSERT_TRUE(reader.findElem());
    ASSERT_TRUE(reader.intoElem());
    ASSERT_TRUE(reader.findElem());
    EXPECT_EQ(reader.getData(), L"1");
    EXPECT_FALSE(reader.findElem());
    EXPECT_EQ(reader.findNode(), XmlReader::kText);
    EXPECT_EQ(reader.findNode(), 0);
}

// Hostile documents: nesting far deeper than any stack allows, and inputs that would cost quadratic work if
// an end tag walked all open elements, or that pile up errors.
TEST(XmlReader, DeepNestingIsWalkedWithoutRecursion) {
    constexpr size_t kDepth = 200000;
    XmlReader reader;
    ASSERT_TRUE(reader.setDoc(repeat(L"<a x='1'>", kDepth) + L"deep" + repeat(L"</a>", kDepth)));
    size_t depth = 0;
    while (reader.findElem()) {
        ++depth;
        ASSERT_TRUE(reader.intoElem());
    }
    EXPECT_EQ(depth, kDepth);
    ASSERT_TRUE(reader.outOfElem());
    EXPECT_EQ(reader.getData(), L"deep");
    EXPECT_EQ(reader.getAttrib(L"x"), L"1");
    size_t up = 0;
    while (reader.outOfElem()) ++up;
    EXPECT_EQ(up, kDepth - 1);
}

TEST(XmlReader, HostileDocumentsEndWithBoundedErrors) {
    constexpr size_t kCount = 100000;
    const std::wstring cases[] = {
        repeat(L"<a>", kCount),                                     // never closed
        repeat(L"<a>", kCount) + repeat(L"</b>", kCount),           // end tags that close nothing
        L"<b>" + repeat(L"<a>", kCount) + L"</b>",                  // one end tag closes them all
        L"<b>" + repeat(L"<a>", kCount) + repeat(L"</b>", kCount),  // and again, many times
        repeat(L"<", kCount),                                       // nothing but bad tags
        repeat(L"<a/>", kCount),                                    // a forest of roots
        L"<a " + repeat(L"x=\"1\" ", kCount) + L"/>",               // a huge start tag
    };
    for (const auto& text : cases) {
        SCOPED_TRACE(testing::Message() << "case #" << (&text - cases));
        XmlReader reader;
        reader.setDoc(text);
        size_t separators = 0;
        for (size_t at = reader.getResult().find(L", "); at != std::wstring::npos;
             at = reader.getResult().find(L", ", at + 1)) {
            ++separators;
        }
        EXPECT_LT(separators, XmlReader::kMaxErrors);
    }
}

}  // namespace
