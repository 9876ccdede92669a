// The XML reader: one pass that indexes the elements, then a cursor over that index.
//
// Index (search for "[SECTION] name"):
//   Lexical helpers      character classes, start tags with their attributes, document type declarations
//   Loading              setDoc(), error collection
//   Tokens               what starts at a position: element, end tag, text, comment, CDATA, PI, DOCTYPE
//   Element index        parse(): the records of all elements, nesting and well-formedness in one pass
//   Finding nodes        findElem(), findNode(): the next element or node at the current level
//   Node details         node type, tag name, attributes
//   Text                 getData(): a node's or element's text
//   Moving in and out    intoElem(), outOfElem()
//   Decoding             entities and character references
#include "utility/xml_reader.h"

#include <unordered_map>

namespace utility {

// [SECTION] Lexical helpers

namespace {

constexpr size_t npos = std::wstring_view::npos;

bool isBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r'; }

// Characters that stop a tag or attribute name. Because '/' and '?' are included, "<a/>" has the
// name "a" and "<?xml" ends its name at the following blank.
bool endsName(wchar_t c) {
    return isBlank(c) || c == L'<' || c == L'>' || c == L'=' || c == L'\\' || c == L'/' || c == L'?' || c == L'!';
}

bool startsName(wchar_t c) {
    // Letters, '_', ':' and every code above 'z' may start a name. Digits and '-' may not, so "<1"
    // is scanned as incorrect text.
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || c == L'_' || c == L':' || c > L'z';
}

bool isQuote(wchar_t c) { return c == L'"' || c == L'\''; }

// Position of `needle` in doc[from, limit), or npos.
size_t findBefore(std::wstring_view doc, std::wstring_view needle, size_t from, size_t limit) {
    // The search needs a window wide enough for the needle.
    if (from >= limit || limit - from < needle.size()) return npos;
    // Cutting the view at `limit` keeps a match from running past it. Example: doc "ab>cd", needle
    // ">", from 0, limit 2 searches only "ab" and gives npos.
    size_t at = doc.substr(0, limit).find(needle, from);
    return at;
}

size_t nameEnd(std::wstring_view doc, size_t from, size_t limit) {
    while (from < limit && !endsName(doc[from])) ++from;
    return from;
}

// Walks a start tag whose '<' is at `open`, calling visit(nameOffset, nameLength, valueOffset, valueLength) for
// each attribute (an attribute without "=" has an empty value at the end of its name). Returns the offset
// one past the closing '>', or npos when the text ends first. `empty` tells whether it closes with "/>".
template <typename Visit>
size_t walkStartTag(std::wstring_view doc, size_t open, size_t limit, bool& empty, Visit&& visit) {
    empty = false;
    // The tag name after '<' is skipped; attributes start after it.
    size_t p = nameEnd(doc, open + 1, limit);
    size_t slash = npos;  // a slash that makes the element empty if '>' follows at once
    while (true) {
        while (p < limit && isBlank(doc[p])) ++p;
        if (p >= limit) return npos;
        wchar_t c = doc[p];
        if (c == L'>') {
            // Example: in "<a x/>" the slash is at 4 and '>' at 5, so the element is empty. In "<a
            // / >" the slash is at 3 and '>' at 5, so it is not.
            empty = slash != npos && slash + 1 == p;
            return p + 1;
        }
        if (c == L'/') {
            // Met on its own (after the tag name, a blank, a quoted value or a bare attribute name); a slash
            // that ends an unquoted value was taken into the value below.
            slash = p++;
            continue;
        }
        if (isQuote(c)) {
            // A quoted run without a name: skipped whole, so a '>' inside it does not end the tag.
            size_t close = findBefore(doc, std::wstring_view(&c, 1), p + 1, limit);
            if (close == npos) return npos;
            p = close + 1;
            continue;
        }
        if (endsName(c)) {
            ++p;  // a stray '<', '=', '\', '?' or '!' names nothing
            continue;
        }
        size_t nameStart = p;
        p = nameEnd(doc, p, limit);
        size_t nameLength = p - nameStart;
        size_t afterBlanks = p;
        while (afterBlanks < limit && isBlank(doc[afterBlanks])) ++afterBlanks;
        // With no '=' after the name, only blanks or another name follow, and the attribute is
        // reported with an empty value.
        if (afterBlanks >= limit || doc[afterBlanks] != L'=') {
            visit(nameStart, nameLength, p, size_t(0));
            continue;
        }
        p = afterBlanks + 1;
        while (p < limit && isBlank(doc[p])) ++p;
        if (p >= limit) return npos;
        if (isQuote(doc[p])) {
            wchar_t quote = doc[p];
            size_t close = findBefore(doc, std::wstring_view(&quote, 1), p + 1, limit);
            if (close == npos) return npos;
            // The value excludes its quotes and is passed raw; entities are decoded only by the
            // callers that read values.
            visit(nameStart, nameLength, p + 1, close - p - 1);
            p = close + 1;
        } else {
            // Unquoted: up to a blank or '>', so a slash at its end belongs to the value.
            size_t value = p;
            while (p < limit && !isBlank(doc[p]) && doc[p] != L'>') ++p;
            // Example: in "<a href=x/>" the value is "x/". The slash is consumed here, so `empty`
            // stays false.
            visit(nameStart, nameLength, value, p - value);
        }
    }
}

// End of a document type declaration starting at `open`: quotes and an internal subset in brackets (with
// its comments and processing instructions) may hold '>'. npos when the text ends first.
size_t doctypeEnd(std::wstring_view doc, size_t open, size_t limit) {
    // `depth` counts the open '[' of an internal subset; a '>' ends the declaration only at depth
    // 0.
    size_t depth = 0;
    size_t p = open + 2;
    while (p < limit) {
        wchar_t c = doc[p];
        if (isQuote(c)) {
            size_t close = findBefore(doc, std::wstring_view(&c, 1), p + 1, limit);
            if (close == npos) return npos;
            p = close + 1;
            continue;
        }
        // Comments and processing instructions are skipped only inside brackets, where they may
        // hold '>'.
        if (depth > 0 && c == L'<' && doc.substr(p, 4) == L"<!--") {
            size_t close = findBefore(doc, L"-->", p + 4, limit);
            if (close == npos) return npos;
            p = close + 3;
            continue;
        }
        if (depth > 0 && c == L'<' && doc.substr(p, 2) == L"<?") {
            size_t close = findBefore(doc, L"?>", p + 2, limit);
            if (close == npos) return npos;
            p = close + 2;
            continue;
        }
        if (c == L'[') ++depth;
        if (c == L']' && depth > 0) --depth;
        // Example: in "<!DOCTYPE r [<!ENTITY e '>'>]>" the quoted '>' is skipped and the ENTITY's
        // '>' is at depth 1. The final '>' is at depth 0 and ends the declaration.
        if (c == L'>' && depth == 0) return p + 1;
        ++p;
    }
    return npos;
}

// Rejects 0, values above the Unicode range and the surrogate range.
bool isCharacter(uint32_t code) { return code != 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF); }

int hexValue(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

}  // namespace

// [SECTION] Loading

bool XmlReader::setDoc(const std::wstring& text) {
    // The text is copied and indexed at once, and the cursor is reset to before the first
    // top-level node.
    doc_ = text;
    parse();
    parent_ = 0;
    current_ = 0;
    nodeType_ = 0;
    nodeOffset_ = 0;
    nodeLength_ = 0;
    // The index is built even for ill-formed text, so reading can go on when this returns false.
    return wellFormed_;
}

void XmlReader::addError(const std::wstring& text) {
    // `errorCount_` counts every error, but only the first kMaxErrors are appended to the result
    // text.
    if (errorCount_++ >= kMaxErrors) return;
    if (!result_.empty()) result_ += L", ";
    result_ += text;
}

void XmlReader::markIllFormed(int record) {
    // The flag goes on the innermost open record; record 0 stands for the document, so errors at
    // top level land on it.
    records_[size_t(record)].flags |= kIllFormed;
    wellFormed_ = false;
}

// [SECTION] Tokens

std::wstring_view XmlReader::nameAt(size_t pos) const {
    std::wstring_view doc(doc_);
    if (pos >= doc.size()) return {};
    return doc.substr(pos, nameEnd(doc, pos, doc.size()) - pos);
}

std::wstring_view XmlReader::tokenName(const Token& token) const {
    std::wstring_view doc(doc_);
    size_t end = token.offset + token.length;
    size_t from = token.offset;
    switch (token.type) {
        // Skips the opener: "<" for an element, "</" for an end tag, "<?" for a processing
        // instruction.
        case kElement: from += 1; break;
        case kEndTag:
        case kLoneEndTag:
        case kProcessingInstruction: from += 2; break;
        case kDocumentType:
            // "<!DOCTYPE name": the name after the keyword.
            from = nameEnd(doc, token.offset + 2, end);
            while (from < end && isBlank(doc[from])) ++from;
            break;
        default: return {};
    }
    size_t stop = from;
    while (stop < end && !endsName(doc[stop]) && doc[stop] != L'[') ++stop;
    return doc.substr(from, stop - from);
}

XmlReader::Token XmlReader::scan(size_t pos, size_t limit) const {
    std::wstring_view doc(doc_);
    Token t;
    t.offset = pos;
    if (pos >= limit) return t;
    // A construct not closed before `limit` is stretched to `limit` and keeps its name for the
    // error message.
    auto finish = [&](int type, size_t end, const wchar_t* construct) {
        t.type = type;
        if (end == npos || end > limit) {
            t.unterminated = true;
            t.construct = construct;
            end = limit;
        }
        t.length = end - pos;
        return t;
    };
    auto text = [&](const wchar_t* incorrect) {
        // Text runs to the next '<'; a '<' that starts nothing is text as well.
        t.incorrect = incorrect;
        // The search starts at pos + 1, so a '<' at `pos` that starts nothing stays in this text.
        size_t end = doc.substr(0, limit).find(L'<', pos + 1);
        if (end == npos) end = limit;
        // Incorrect text is never reported as whitespace.
        bool blank = !incorrect;
        for (size_t i = pos; blank && i < end; ++i) blank = isBlank(doc[i]);
        t.type = blank ? kWhitespace : kText;
        t.length = end - pos;
        return t;
    };
    if (doc[pos] != L'<') return text(nullptr);
    // A '<' as the last character is unterminated text.
    if (pos + 1 >= limit) return finish(kText, npos, L"tag");
    wchar_t c = doc[pos + 1];
    if (c == L'/') {
        size_t close = findBefore(doc, L">", pos + 2, limit);
        return finish(kEndTag, close == npos ? npos : close + 1, L"Element end tag");
    }
    if (c == L'?') {
        size_t close = findBefore(doc, L"?>", pos + 2, limit);
        return finish(kProcessingInstruction, close == npos ? npos : close + 2, L"Processing instruction");
    }
    if (c == L'!') {
        if (pos + 2 >= limit) return finish(kText, npos, L"tag");
        wchar_t kind = doc[pos + 2];
        if (kind == L'-') {
            if (pos + 3 >= limit) return finish(kText, npos, L"tag");
            // "<!-" not followed by a second '-' is incorrect text.
            if (doc[pos + 3] != L'-') return text(L"! tag");
            size_t close = findBefore(doc, L"-->", pos + 4, limit);
            return finish(kComment, close == npos ? npos : close + 3, L"Comment");
        }
        if (kind == L'[') {
            // Any "<![" is taken as CDATA without checking for "CDATA["; getData strips a 3- or
            // 9-character opener accordingly.
            size_t close = findBefore(doc, L"]]>", pos + 3, limit);
            return finish(kCdataSection, close == npos ? npos : close + 3, L"CDATA Section");
        }
        if (kind == L'D') return finish(kDocumentType, doctypeEnd(doc, pos, limit), L"Doctype");
        // ELEMENT, ATTLIST and NOTATION declarations outside a doctype are typed as document type
        // and end at the first '>'.
        if (kind == L'E' || kind == L'A' || kind == L'N') {
            size_t close = findBefore(doc, L">", pos + 2, limit);
            return finish(kDocumentType, close == npos ? npos : close + 1, L"tag");
        }
        return text(L"! tag");
    }
    if (!startsName(c)) return text(L"tag name character");
    bool empty = false;
    // The walk is done only to find the end and the "/>" form; the no-op visitor discards
    // attributes, and skipping quotes keeps a quoted '>' from ending the tag.
    size_t end = walkStartTag(doc, pos, limit, empty, [](size_t, size_t, size_t, size_t) {});
    t.emptyElement = empty;
    return finish(kElement, end, L"Element tag");
}

// [SECTION] Element index

void XmlReader::parse() {
    // Record 0 is the document. Its end is the text's end, so top-level reading scans everything,
    // and an index of 0 in a link means none.
    records_.assign(1, Record{});
    records_[0].endStart = doc_.size();
    result_.clear();
    errorCount_ = 0;
    wellFormed_ = true;
    if (doc_.empty()) {
        addError(L"Empty document");
        wellFormed_ = false;
        return;
    }
    // `open` is the stack of elements still waiting for their end tag.
    std::vector<int> open;
    // How many open elements carry each name: an end tag that closes nothing is found without a walk.
    std::unordered_map<std::wstring_view, size_t> openNames;
    auto recordName = [&](int r) {
        const Record& record = records_[size_t(r)];
        // The name starts right after the '<'.
        return std::wstring_view(doc_).substr(record.start + 1, record.nameLength);
    };
    bool rootSeen = false;
    bool siblingSeen = false;
    const size_t limit = doc_.size();
    size_t pos = 0;
    while (pos < limit) {
        Token t = scan(pos, limit);
        // The position advances before any check. An unterminated token always reaches `limit`, so
        // the loop ends after it.
        pos = t.offset + t.length;
        int top = open.empty() ? 0 : open.back();
        if (t.incorrect) {
            addError(std::wstring(L"Incorrect ") + t.incorrect + L" at offset " + std::to_wstring(t.offset));
            // Incorrect text is still typed as text below; it is only reported.
            markIllFormed(top);
        }
        if (t.unterminated) {
            addError(std::wstring(t.construct) + L" at offset " + std::to_wstring(t.offset) + L" unterminated");
            markIllFormed(top);
            // Unterminated tokens are not indexed, so a start tag cut off at the end gets no
            // record.
            continue;
        }
        if (t.type == kElement) {
            int index = int(records_.size());
            Record record;
            record.start = t.offset;
            record.tagLength = t.length;
            record.nameLength = tokenName(t).size();
            record.parent = top;
            if (t.emptyElement) {
                record.flags = kEmpty;
                // An empty element's end starts right after its tag, with an end length of 0.
                record.endStart = t.offset + t.length;
            }
            records_.push_back(record);
            Record& parent = records_[size_t(top)];
            // Children form a singly linked list; `lastChild` lets each append link in without a
            // walk.
            if (parent.lastChild)
                records_[size_t(parent.lastChild)].next = index;
            else
                parent.firstChild = index;
            parent.lastChild = index;
            if (top == 0) {
                // A second top-level element is reported once, however many more follow.
                if (rootSeen && !siblingSeen) {
                    addError(L"Root element has sibling");
                    siblingSeen = true;
                    wellFormed_ = false;
                }
                rootSeen = true;
            }
            if (!t.emptyElement) {
                open.push_back(index);
                // The keys are views into `doc_`, so they hold only while `doc_` is unchanged,
                // which is true throughout parse.
                ++openNames[recordName(index)];
            }
            continue;
        }
        if (t.type != kEndTag) continue;
        std::wstring_view name = tokenName(t);
        auto known = openNames.find(name);
        // An end tag whose name no open element carries is reported and skipped, and the open
        // elements stay open.
        if (known == openNames.end() || known->second == 0) {
            addError(L"No start tag for end tag '" + std::wstring(name) + L"' at offset " + std::to_wstring(t.offset));
            markIllFormed(top);
            continue;
        }
        // Close the inner elements left open, then the one this end tag names.
        while (!open.empty()) {
            int r = open.back();
            open.pop_back();
            std::wstring_view rName = recordName(r);
            --openNames[rName];
            Record& record = records_[size_t(r)];
            // An inner element closed this way ends where the end tag starts, with an end length
            // of 0.
            record.endStart = t.offset;
            if (rName == name) {
                record.endLength = t.length;
                break;
            }
            addError(L"End tag '" + std::wstring(name) + L"' at offset " + std::to_wstring(t.offset) +
                     L" does not match start tag '" + std::wstring(rName) + L"' at offset " +
                     std::to_wstring(record.start));
            markIllFormed(r);
        }
    }
    // Elements still open at the end of the text end at the text's end.
    while (!open.empty()) {
        int r = open.back();
        open.pop_back();
        Record& record = records_[size_t(r)];
        record.endStart = limit;
        addError(L"Element '" + std::wstring(recordName(r)) + L"' at offset " + std::to_wstring(record.start) +
                 L" not ended");
        markIllFormed(r);
    }
    if (!rootSeen) {
        addError(L"No root element");
        wellFormed_ = false;
    }
}

// [SECTION] Finding nodes

bool XmlReader::findElem() {
    // Steps to the next sibling element, or to the parent's first child when none is current.
    // Clearing the node type drops any non-element node that findNode had stepped onto.
    int next = current_ ? records_[size_t(current_)].next : records_[size_t(parent_)].firstChild;
    if (!next) return false;
    current_ = next;
    nodeType_ = 0;
    return true;
}

size_t XmlReader::nextNodePosition() const {
    // The next scan starts after the current non-element node or the current element, otherwise at
    // the parent's content, or at 0 at top level.
    if (nodeType_) return nodeOffset_ + nodeLength_;
    if (current_) return records_[size_t(current_)].end();
    return parent_ ? records_[size_t(parent_)].contentStart() : 0;
}

int XmlReader::findNode() {
    // Scanning stops where the parent's end tag starts, so that end tag is never returned as a
    // node.
    size_t limit = records_[size_t(parent_)].endStart;
    size_t pos = nextNodePosition();
    if (pos >= limit) return 0;
    Token t = scan(pos, limit);
    if (t.type == kElement && !t.unterminated) {
        int next = current_ ? records_[size_t(current_)].next : records_[size_t(parent_)].firstChild;
        // A start tag counts as an element only when it is the next indexed child; any other one
        // is shown as text.
        if (next && records_[size_t(next)].start == t.offset) {
            current_ = next;
            nodeType_ = 0;
            return kElement;
        }
        t.type = kText;  // not indexed as an element: shown as what it is, text
    }
    // An end tag inside the content closed nothing, because the one that closes the parent lies at
    // `limit`. It is shown as a lone end tag.
    if (t.type == kEndTag) t.type = kLoneEndTag;
    // Unterminated comments, CDATA, processing instructions and doctypes keep their type, so
    // getData can still strip their openers.
    if (t.unterminated && t.type != kComment && t.type != kCdataSection && t.type != kProcessingInstruction &&
        t.type != kDocumentType) {
        t.type = kText;
    }
    // A zero-length token means nothing is left to read.
    if (t.length == 0) return 0;
    nodeType_ = t.type;
    nodeOffset_ = t.offset;
    nodeLength_ = t.length;
    return nodeType_;
}

// [SECTION] Node details

int XmlReader::getNodeType() const {
    if (nodeType_) return nodeType_;
    return current_ ? kElement : 0;
}

std::wstring XmlReader::getTagName() const {
    // An element's name is read from its start tag.
    if (!nodeType_) return current_ ? std::wstring(nameAt(records_[size_t(current_)].start + 1)) : std::wstring();
    switch (nodeType_) {
        case kText:
        case kWhitespace: return L"#text";
        case kCdataSection: return L"#cdata-section";
        case kComment: return L"#comment";
        default: break;
    }
    Token t;
    t.type = nodeType_;
    t.offset = nodeOffset_;
    t.length = nodeLength_;
    // Processing instructions, doctypes and lone end tags get their names through tokenName; any
    // other type gives an empty name.
    return std::wstring(tokenName(t));
}

template <typename Visit>
void XmlReader::forEachAttribute(const Record& record, Visit visit) const {
    bool empty = false;
    // The walk is bounded by the start tag, so nothing in the content is read as an attribute.
    walkStartTag(std::wstring_view(doc_), record.start, record.start + record.tagLength, empty, visit);
}

std::wstring XmlReader::getAttribName(int index) const {
    if (nodeType_ || !current_ || index < 0) return {};
    std::wstring_view doc(doc_);
    std::wstring name;
    int seen = 0;
    forEachAttribute(records_[size_t(current_)], [&](size_t n, size_t nLength, size_t, size_t) {
        // Attributes are counted in document order; an index past the last one gives an empty
        // name.
        if (seen++ == index) name = doc.substr(n, nLength);
    });
    return name;
}

std::wstring XmlReader::getAttrib(const std::wstring& name) const {
    if (nodeType_ || !current_) return {};
    std::wstring_view doc(doc_);
    std::wstring_view value;
    forEachAttribute(records_[size_t(current_)], [&](size_t n, size_t nLength, size_t v, size_t vLength) {
        // With duplicate names the last one wins, since each match overwrites `value`. A missing
        // name gives an empty string.
        if (doc.substr(n, nLength) == name) value = doc.substr(v, vLength);
    });
    return decodeText(value);
}

std::vector<std::pair<std::wstring, std::wstring>> XmlReader::getAttribs() const {
    std::vector<std::pair<std::wstring, std::wstring>> attributes;
    if (nodeType_ || !current_) return attributes;
    std::wstring_view doc(doc_);
    forEachAttribute(records_[size_t(current_)], [&](size_t n, size_t nLength, size_t v, size_t vLength) {
        // Names are returned raw, values with entities decoded.
        attributes.emplace_back(std::wstring(doc.substr(n, nLength)), decodeText(doc.substr(v, vLength)));
    });
    return attributes;
}

// [SECTION] Text

std::wstring XmlReader::getData() const {
    std::wstring_view doc(doc_);
    if (nodeType_) {
        std::wstring_view node = doc.substr(nodeOffset_, nodeLength_);
        switch (nodeType_) {
            case kText:
            // Text is decoded; processing instructions, doctypes and lone end tags come back raw.
            case kWhitespace: return decodeText(node);
            case kCdataSection:
            case kComment: break;
            default: return std::wstring(node);
        }
        // Inner text of "<![CDATA[...]]>" or "<!--...-->", whether or not it was closed.
        size_t open = nodeType_ == kComment ? 4 : (node.substr(0, 9) == L"<![CDATA[" ? 9 : 3);
        size_t close = nodeType_ == kComment ? (node.ends_with(L"-->") ? 3 : 0) : (node.ends_with(L"]]>") ? 3 : 0);
        // Example: "<!-->" has 5 characters but an opener of 4 and a closer of 3, so it gives an
        // empty string.
        if (open + close > node.size()) return {};
        return std::wstring(node.substr(open, node.size() - open - close));
    }
    if (!current_) return {};
    const Record& record = records_[size_t(current_)];
    // An element with child elements, or a "/>" element, gives no text; mixed content is not
    // joined across child elements.
    if (record.firstChild || (record.flags & kEmpty)) return {};
    size_t from = record.contentStart();
    size_t limit = record.endStart;
    if (from >= limit) return {};
    std::wstring_view content = doc.substr(from, limit - from);
    // With no '<' the whole content is text and is decoded at once.
    if (content.find(L'<') == npos) return decodeText(content);
    std::wstring data;
    // Otherwise the pieces of text and CDATA are joined in order; comments and processing
    // instructions are left out.
    for (size_t pos = from; pos < limit;) {
        Token t = scan(pos, limit);
        if (t.length == 0) break;
        pos = t.offset + t.length;
        std::wstring_view piece = doc.substr(t.offset, t.length);
        if (t.type == kText || t.type == kWhitespace) {
            data += decodeText(piece);
        } else if (t.type == kCdataSection) {
            size_t open = piece.substr(0, 9) == L"<![CDATA[" ? 9 : 3;
            // The closer is taken only when the piece can hold both opener and closer.
            size_t close = piece.ends_with(L"]]>") && piece.size() >= open + 3 ? 3 : 0;
            if (open + close <= piece.size()) data += piece.substr(open, piece.size() - open - close);
        }
    }
    return data;
}

// [SECTION] Moving in and out

bool XmlReader::intoElem() {
    // Only an element can be entered; afterwards the cursor sits before its first child.
    if (nodeType_ || !current_) return false;
    parent_ = current_;
    current_ = 0;
    return true;
}

bool XmlReader::outOfElem() {
    if (!parent_) return false;
    // The element just left becomes current again, so findElem goes on with its siblings.
    current_ = parent_;
    parent_ = records_[size_t(parent_)].parent;
    nodeType_ = 0;
    return true;
}

// [SECTION] Decoding

std::wstring XmlReader::decodeText(std::wstring_view text) {
    // Only these five named entities are decoded; any other '&' sequence is kept literally.
    static constexpr std::pair<std::wstring_view, wchar_t> kEntities[] = {
        {L"&lt;", L'<'}, {L"&amp;", L'&'}, {L"&gt;", L'>'}, {L"&apos;", L'\''}, {L"&quot;", L'"'},
    };
    std::wstring out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        wchar_t c = text[i];
        if (c != L'&') {
            out += c;
            ++i;
            continue;
        }
        std::wstring_view rest = text.substr(i);
        bool named = false;
        for (const auto& [entity, character] : kEntities) {
            if (rest.starts_with(entity)) {
                out += character;
                i += entity.size();
                named = true;
                break;
            }
        }
        if (named) continue;
        if (rest.size() > 2 && rest[1] == L'#') {
            // Only a lowercase 'x' marks hexadecimal. With "&#X41;" the 'X' is not a decimal
            // digit, no digits are read, and the text stays as it is.
            bool hex = rest[2] == L'x';
            size_t j = hex ? 3 : 2;
            size_t digitsStart = j;
            uint32_t code = 0;
            // At most 7 digits are read, so `code` stays below 16^7 and cannot overflow.
            while (j < rest.size() && j - digitsStart < 7) {
                int digit = hex ? hexValue(rest[j]) : (rest[j] >= L'0' && rest[j] <= L'9' ? rest[j] - L'0' : -1);
                if (digit < 0) break;
                code = code * (hex ? 16 : 10) + uint32_t(digit);
                ++j;
            }
            // A reference needs at least one digit and a closing ';'. Example: "&#65;" gives code
            // 65, appends 'A' and advances i by 5.
            if (j > digitsStart && j < rest.size() && rest[j] == L';') {
                // A code that is not a valid character becomes U+FFFD.
                out += isCharacter(code) ? wchar_t(code) : wchar_t(0xFFFD);
                i += j + 1;
                continue;
            }
        }
        // An '&' that starts no known reference is copied as is.
        out += c;
        ++i;
    }
    return out;
}

}  // namespace utility
