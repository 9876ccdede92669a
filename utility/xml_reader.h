#pragma once
// A small non-validating XML reader for the installer's language bundles. It takes a whole document as wide
// text, indexes its elements in one pass and offers a cursor: find the next element (or node) at the current
// level, step into it and out again, read its tag, attributes and text.
//
// Any input is safe: parsing is iterative (deep nesting costs heap, not stack) and linear in the length of
// the text, and navigation never reads outside the document. A document that is not well-formed stays
// usable as far as it was understood; the errors are kept, joined with ", ", in getResult().
//
// Text decoding (attribute values and element text): the five predefined entities, "&#NNN;" and "&#xHHH;"
// (up to 7 digits). wchar_t holds a whole code point here, so a character reference is kept as one
// character; a code that is no Unicode character (0, a surrogate, above 0x10FFFF) becomes U+FFFD. Any other
// "&" stays as written.
//
// Not thread-safe: one object belongs to one thread at a time.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace utility {

class XmlReader {
public:
    // Node types; findNode() returns one of them.
    enum NodeType : int {
        kElement = 1,
        kText = 2,
        kWhitespace = 4,
        kCdataSection = 8,
        kProcessingInstruction = 16,  // the XML declaration too
        kComment = 32,
        kDocumentType = 64,  // also the other "<!" declarations
        kLoneEndTag = 128,   // an end tag without a start tag
    };

    XmlReader() = default;

    // Replaces the document, clears the result text, parses and puts the cursor at the document level
    // before its first node. True when the document is well-formed: no element is marked ill-formed, there
    // is a root element and it has no sibling.
    bool setDoc(const std::wstring& text);
    bool isWellFormed() const { return wellFormed_; }
    // Empty, or the parse errors joined with ", " (at most kMaxErrors of them).
    const std::wstring& getResult() const { return result_; }
    static constexpr size_t kMaxErrors = 64;

    // Moves to the next element at the current level (the first one after setDoc or intoElem).
    bool findElem();
    // Moves to the next node of any type at the current level; returns its type, 0 when there is none.
    int findNode();
    // Type of the node under the cursor, 0 when the cursor stands on nothing.
    int getNodeType() const;

    // The element's name; on another node "#text", "#cdata-section", "#comment", the target of a
    // processing instruction, the name a document type declares, or the name of a lone end tag.
    std::wstring getTagName() const;
    // Name of the index-th attribute (from 0) of the current element; empty past the last.
    std::wstring getAttribName(int index) const;
    // Decoded value of the named attribute of the current element; empty when absent. When a name repeats,
    // the later value wins.
    std::wstring getAttrib(const std::wstring& name) const;
    // Every attribute of the current element in document order, values decoded (one pass over the tag).
    std::vector<std::pair<std::wstring, std::wstring>> getAttribs() const;
    // The current element's text: empty when it has child elements or is an empty element; otherwise its
    // decoded text joined with the raw content of its CDATA sections (comments and processing instructions
    // give nothing). Blanks stay as written.
    // On another node: text decoded, the raw content of a CDATA section or comment, else the node as written.
    std::wstring getData() const;

    // The current element becomes the level that findElem walks. False unless the cursor is on an element.
    bool intoElem();
    // Back to the parent level with the former parent as the current element. False at the document level.
    bool outOfElem();

    // Decodes entities and character references of `text` as described at the top.
    static std::wstring decodeText(std::wstring_view text);

private:
    enum Flags : uint8_t { kIllFormed = 1, kEmpty = 2 };
    // One element. Record 0 stands for the document itself; its children are the top-level nodes.
    struct Record {
        size_t start = 0;      // '<' of the start tag
        size_t tagLength = 0;  // through its '>'
        size_t nameLength = 0;
        size_t endStart = 0;   // '<' of the end tag, or where the element was closed without one
        size_t endLength = 0;  // 0 when there is no end tag
        int parent = 0;
        int firstChild = 0;
        int lastChild = 0;
        int next = 0;
        uint8_t flags = 0;
        size_t contentStart() const { return start + tagLength; }
        size_t end() const { return endStart + endLength; }
    };
    // One lexical item of the text, as the scanner sees it.
    struct Token {
        int type = 0;  // a NodeType, or kEndTag
        size_t offset = 0;
        size_t length = 0;
        bool unterminated = false;
        bool emptyElement = false;
        const wchar_t* construct = nullptr;  // what was unterminated, for the message
        const wchar_t* incorrect = nullptr;  // a '<' that starts nothing: what was wrong, for the message
    };
    static constexpr int kEndTag = 256;  // an end tag, before it is known to close something

    Token scan(size_t pos, size_t limit) const;
    void parse();
    void addError(const std::wstring& text);
    void markIllFormed(int record);

    std::wstring_view nameAt(size_t pos) const;
    std::wstring_view tokenName(const Token& token) const;
    // Calls visit(nameOffset, nameLength, valueOffset, valueLength, quoted) for each attribute of the tag.
    template <typename Visit>
    void forEachAttribute(const Record& record, Visit visit) const;
    size_t nextNodePosition() const;

    std::wstring doc_;
    std::vector<Record> records_;
    std::wstring result_;
    size_t errorCount_ = 0;
    bool wellFormed_ = false;

    // Cursor: the level, the current (or last passed) element and, when it stands on another node, that
    // node's place and type.
    int parent_ = 0;
    int current_ = 0;
    int nodeType_ = 0;
    size_t nodeOffset_ = 0;
    size_t nodeLength_ = 0;
};

}  // namespace utility
