// Formatted text, first stage: tags to atoms and numbered styles.
#include "skinui/render/render_html_parse.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "skinui/base/attribute_values.h"
#include "skinui/render/render_font.h"

namespace SkinUI::html_text {

using namespace render_font;

namespace {

// Deeper nesting than this replaces the innermost style instead of growing the stack.
constexpr size_t kMaxStyleDepth = 256;

// Parses an integer and clamps it to low..kMaxOffset: moves allow down to -kMaxOffset, while
// paragraph spacing and line height start at 0.
int offsetOf(std::wstring_view arg, int low) { return std::clamp(ParseInteger(arg), low, kMaxOffset); }

bool isLower(wchar_t c) { return c >= L'a' && c <= L'z'; }
// Angle and curly brackets both open and close tags, and they may be mixed: "<b}" is a bold tag.
bool isOpen(wchar_t c) { return c == L'<' || c == L'{'; }
bool isClose(wchar_t c) { return c == L'>' || c == L'}'; }

// Only blanks and tabs are stripped, at both ends.
std::wstring trimmed(std::wstring_view s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == L' ' || s[b] == L'\t')) ++b;
    while (e > b && (s[e - 1] == L' ' || s[e - 1] == L'\t')) --e;
    return std::wstring(s.substr(b, e - b));
}

// Splits at blanks only: runs of blanks give no empty words, and tabs stay inside words.
std::vector<std::wstring> words(std::wstring_view s) {
    std::vector<std::wstring> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && s[i] == L' ') ++i;
        size_t start = i;
        while (i < s.size() && s[i] != L' ') ++i;
        if (i > start) out.emplace_back(s.substr(start, i - start));
    }
    return out;
}

// Plain characters collect in `pending_` and become a Text atom with the style current when they
// are flushed. Every tag flushes first, so text before a tag keeps the older style. Styles are
// only ever appended and atoms refer to them by index; `stack_` maps the open tag letters to the
// style index each one set.
class Parser {
public:
    Parser(const IRenderResources* manager, const Style& base) : manager_(manager) {
        parsed.styles.push_back(base);
        // The base entry is never popped (pop stops above index 0), so current() always has a
        // style.
        stack_.push_back({L'\0', 0});
    }

    void parse(const std::wstring& text) {
        const size_t n = text.size();
        size_t i = 0;
        while (i < n) {
            wchar_t c = text[i];
            if (raw_) {
                // Raw mode keeps everything, tags included, as text until a closing "r" tag.
                if (isOpen(c) && i + 3 < n && text[i + 1] == L'/' && text[i + 2] == L'r' && isClose(text[i + 3])) {
                    flush();
                    raw_ = false;
                    i += 4;
                } else {
                    pending_ += c;
                    ++i;
                }
                continue;
            }
            // A closing tag is exactly four characters: a bracket, '/', one lowercase letter and a
            // bracket.
            if (isOpen(c) && i + 3 < n && text[i + 1] == L'/' && isLower(text[i + 2]) && isClose(text[i + 3])) {
                flush();
                close(text[i + 2]);
                i += 4;
                continue;
            }
            // An opening tag is a bracket and one lowercase letter, then either a closing bracket
            // or a blank that starts an argument running to the next closing bracket. For example,
            // "<f Arial 12 bold>" gives the letter f and the argument " Arial 12 bold".
            if (isOpen(c) && i + 2 < n && isLower(text[i + 1]) && (text[i + 2] == L' ' || isClose(text[i + 2]))) {
                size_t end = i + 2;
                while (end < n && !isClose(text[end])) ++end;
                // With no closing bracket after it, the bracket stays in the text as an ordinary
                // character.
                if (end < n) {
                    flush();
                    open(text[i + 1], std::wstring_view(text).substr(i + 2, end - (i + 2)));
                    i = end + 1;
                    continue;
                }
            }
            pending_ += c;
            ++i;
        }
        flush();
    }

    ParsedText parsed;

private:
    int current() const { return stack_.back().second; }
    const Style& currentStyle() const { return parsed.styles[size_t(current())]; }

    void flush() {
        if (pending_.empty()) return;
        Atom atom;
        atom.text = std::move(pending_);
        atom.style = current();
        parsed.atoms.push_back(std::move(atom));
        pending_.clear();
    }

    // Each push adds a new style. Past kMaxStyleDepth the top entry is overwritten, so the tag
    // that entry belonged to is no longer on the stack.
    void push(wchar_t letter, const Style& style) {
        parsed.styles.push_back(style);
        int index = int(parsed.styles.size() - 1);
        if (stack_.size() >= kMaxStyleDepth) {
            stack_.back() = {letter, index};
        } else {
            stack_.push_back({letter, index});
        }
    }

    // Closes the innermost open tag of that letter and whatever was opened inside it.
    void pop(wchar_t letter) {
        // The search runs from the top down. For example, on base, b, i, b a closing "b" leaves
        // base, b, i, while on base, b, i it leaves only the base and so also closes the i. A
        // letter with no open tag does nothing.
        for (size_t i = stack_.size(); i-- > 1;) {
            if (stack_[i].first == letter) {
                stack_.resize(i);
                return;
            }
        }
    }

    void addAtom(AtomKind kind, int value) {
        Atom atom;
        atom.kind = kind;
        atom.style = current();
        atom.value = value;
        parsed.atoms.push_back(std::move(atom));
    }

    void open(wchar_t letter, std::wstring_view arg) {
        Style s = currentStyle();
        switch (letter) {
            case L'a':
                // The link's number is its target's index in linkTargets; that index is how the
                // layout finds the target.
                s.link = int(parsed.linkTargets.size());
                s.color = manager_ ? manager_->GetDefaultLinkFontColor() : 0xFF0000FF;
                s.linkColor = true;
                parsed.linkTargets.push_back(trimmed(arg));
                push(letter, s);
                break;
            case L'b':
                s.font.bold = true;
                push(letter, s);
                break;
            case L'c':
                s.color = ParseColor(arg);
                // A colour set explicitly clears linkColor, so hovering does not recolour that
                // text.
                s.linkColor = false;
                push(letter, s);
                break;
            case L'f':
                s.font = fontOf(arg, s.font);
                push(letter, s);
                break;
            case L'i':
                // An "i" whose argument holds '=' is an inline image with no scope of its own;
                // otherwise it opens italic.
                if (arg.find(L'=') != std::wstring_view::npos) {
                    Atom atom;
                    atom.kind = AtomKind::Image;
                    atom.style = current();
                    atom.image = ParseImageDescription(trimmed(arg));
                    parsed.atoms.push_back(std::move(atom));
                } else {
                    s.font.italic = true;
                    push(letter, s);
                }
                break;
            case L'n': addAtom(AtomKind::Break, 0); break;
            case L'p':
                // The spacing is remembered so that the matching closing "p" adds the same spacing
                // after the paragraph.
                paragraphs_.push_back(offsetOf(arg, 0));
                addAtom(AtomKind::Paragraph, paragraphs_.back());
                break;
            case L'r': raw_ = true; break;
            case L's':
                // Toggled, so a selection nested inside another one turns selection off.
                s.selected = !s.selected;
                push(letter, s);
                break;
            case L'u':
                s.font.underline = true;
                push(letter, s);
                break;
            case L'v': {
                std::wstring where = trimmed(arg);
                s.valign = where == L"center" ? VAlign::Center : where == L"top" ? VAlign::Top : VAlign::Bottom;
                // Not a scope: it changes the current style in place.
                parsed.styles.push_back(s);
                // The current stack entry now points at the new style, which lasts until the tag
                // that set that entry closes.
                stack_.back().second = int(parsed.styles.size() - 1);
                break;
            }
            case L'x': addAtom(AtomKind::Move, offsetOf(arg, -kMaxOffset)); break;
            case L'y': addAtom(AtomKind::LineHeight, offsetOf(arg, 0)); break;
            default: break;  // "h", "z" and letters no skin uses
        }
    }

    void close(wchar_t letter) {
        if (letter == L'p') {
            // A closing "p" uses the spacing of the innermost unclosed "p", or 0 when there is
            // none.
            int spacing = paragraphs_.empty() ? 0 : paragraphs_.back();
            if (!paragraphs_.empty()) paragraphs_.pop_back();
            addAtom(AtomKind::Paragraph, spacing);
            return;
        }
        pop(letter);
    }

    // "f 2" picks a font of the window; "f face size [bold] [underline] [italic]" makes one.
    TFontInfo fontOf(std::wstring_view arg, const TFontInfo& fallback) const {
        std::vector<std::wstring> parts = words(arg);
        if (parts.empty()) return fallback;
        // A first word of digits only picks a window font by number; the remaining words are
        // ignored.
        bool numeric = std::all_of(parts[0].begin(), parts[0].end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
        if (numeric) return FontOf(manager_, ParseInteger(parts[0]));
        TFontInfo font;
        font.face = parts[0];
        // A made font starts from a default TFontInfo, not from `fallback`; from the third word on
        // only "bold", "underline" and "italic" have an effect.
        if (parts.size() > 1) font.size = ParseInteger(parts[1]);
        for (size_t k = 2; k < parts.size(); ++k) {
            if (parts[k] == L"bold") font.bold = true;
            if (parts[k] == L"underline") font.underline = true;
            if (parts[k] == L"italic") font.italic = true;
        }
        return font;
    }

    const IRenderResources* manager_;
    std::vector<std::pair<wchar_t, int>> stack_;  // tag letter, style index; the base at the bottom
    std::vector<int> paragraphs_;
    std::wstring pending_;
    bool raw_ = false;
};

}  // namespace

ParsedText ParseHtmlText(const IRenderResources* manager, const Style& base, const std::wstring& text) {
    Parser parser(manager, base);
    parser.parse(text);
    return std::move(parser.parsed);
}

}  // namespace SkinUI::html_text
