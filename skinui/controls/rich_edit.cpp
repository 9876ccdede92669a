/*
 * Implements the rich edit's text editing, attributes and key and mouse handling. Every change to
 * the text stores it through the container's SetText and calls relayout before the scroll position
 * or caret is adjusted. User edits then call changed(), which invalidates and sends "textchanged".
 * The caret is an index into GetText() and is clamped again before each use, because the text can
 * be replaced under it. Keys are handled only while focused, and any event not handled here goes
 * to the container.
 */
#include "skinui/controls/rich_edit.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "skinui/core/paint_manager.h"
#include "skinui/core/scroll_bar.h"
#include "skinui/render/render_text.h"
#include "skinui/resources/language_table.h"

namespace SkinUI {

namespace {

// Lines scrolled for each wheel notch.
constexpr int kWheelLines = 3;

bool isLineBreak(wchar_t ch) { return ch == L'\n' || ch == L'\r'; }

}  // namespace

void* CRichEditUI::GetInterface(std::wstring_view name) {
    if (name == L"RichEdit") return this;
    return CContainerUI::GetInterface(name);
}

unsigned CRichEditUI::GetControlFlags() const {
    if (!IsEnabled()) return 0;
    // A disabled view is no tab stop. Only an editable one asks for the cursor.
    return UIFLAG_TABSTOP | (wantReturn_ ? UIFLAG_WANTRETURN : 0) | (readOnly_ ? 0 : UIFLAG_SETCURSOR);
}

// ---- text ----

void CRichEditUI::SetText(const std::wstring& text) {
    CContainerUI::SetText(text);
    // Setting the text puts the caret at its end and scrolls back to the top, keeping the
    // horizontal position. It sends no "textchanged".
    caret_ = text.size();
    relayout();
    SkinSize pos = GetScrollPos();
    SetScrollPos({pos.cx, 0});
    Invalidate();
}

void CRichEditUI::AppendText(const std::wstring& text) {
    if (text.empty()) return;
    // Appending leaves the caret where it was and ignores read-only. Only autovscroll follows the
    // new end.
    CContainerUI::SetText(GetText() + text);
    relayout();
    if (autoVScroll_) EndDown();
    Invalidate();
}

void CRichEditUI::SetCaret(size_t caret) {
    caret_ = std::min(caret, GetText().size());
    ensureCaretVisible();
    Invalidate();
}

bool CRichEditUI::InsertText(const std::wstring& text) {
    if (readOnly_ || !IsEnabled()) return false;
    std::wstring accepted;
    // Filters the text as typing would: "a\r\nb\rc" becomes "a\nb\nc", or "abc" in a single-line
    // view. Other control characters and DEL are dropped, but tabs are kept.
    for (size_t i = 0; i < text.size(); ++i) {
        wchar_t ch = text[i];
        if (ch == L'\r') {
            // "\r\n" and a lone "\r" both become one line break.
            if (i + 1 < text.size() && text[i + 1] == L'\n') continue;
            ch = L'\n';
        }
        if (ch == L'\n' && !multiLine_) continue;
        if ((ch < 0x20 && ch != L'\n' && ch != L'\t') || ch == 0x7F) continue;
        accepted += ch;
    }
    if (accepted.empty()) return false;
    std::wstring current = GetText();
    caret_ = std::min(caret_, current.size());
    current.insert(caret_, accepted);
    // The caret ends after the inserted text: caret 3 plus 2 accepted characters gives 5.
    size_t caret = caret_ + accepted.size();
    CContainerUI::SetText(current);
    caret_ = caret;
    relayout();
    ensureCaretVisible();
    // Runs after relayout, so the repaint and the listeners see the new layout.
    changed();
    return true;
}

void CRichEditUI::changed() {
    Invalidate();
    if (GetManager()) GetManager()->SendNotify(this, L"textchanged");
}

// Builds the text the layout is made from. Truncating, masking and replacing line breaks all keep
// each shown index equal to the same index in the text (up to the cap), which the caret and hit
// testing depend on.
std::wstring CRichEditUI::shownText() const {
    std::wstring shown = GetText();
    ResolveText(shown);
    if (shown.size() > kMaxShownChars) shown.resize(kMaxShownChars);
    if (password_) shown.assign(shown.size(), L'*');
    if (!multiLine_) std::replace_if(shown.begin(), shown.end(), isLineBreak, L' ');
    return shown;
}

// ---- attributes ----

void CRichEditUI::SetReadOnly(bool readOnly) {
    readOnly_ = readOnly;
    Invalidate();
}

void CRichEditUI::SetMultiLine(bool multiLine) {
    // An unchanged mode costs no relayout.
    if (multiLine_ == multiLine) return;
    multiLine_ = multiLine;
    relayout();
    Invalidate();
}

void CRichEditUI::SetPasswordMode(bool password) {
    if (password_ == password) return;
    password_ = password;
    relayout();
    Invalidate();
}

void CRichEditUI::SetFont(int font) {
    font_ = font;
    relayout();
    Invalidate();
}

void CRichEditUI::SetTextColor(uint32_t color) {
    textColor_ = color;
    Invalidate();
}

void CRichEditUI::SetTextPadding(SkinRect padding) {
    textPadding_ = padding;
    relayout();
    Invalidate();
}

const TAttributeHandler<CRichEditUI> CRichEditUI::kAttributes[] = {
    {L"autovscroll", SetBoolAttribute<&CRichEditUI::autoVScroll_>},
    {L"autohscroll", SetBoolAttribute<&CRichEditUI::autoHScroll_>},
    {L"wanttab", SetBoolAttribute<&CRichEditUI::wantTab_>},
    {L"wantreturn", SetBoolAttribute<&CRichEditUI::wantReturn_>},
    {L"wantctrlreturn", SetBoolAttribute<&CRichEditUI::wantCtrlReturn_>},
    {L"transparent",
     [](CRichEditUI& e, const std::wstring& v) {
         e.transparent_ = ParseBool(v);
         e.Invalidate();
     }},
    {L"rich", SetBoolAttribute<&CRichEditUI::rich_>},
    {L"multiline", [](CRichEditUI& e, const std::wstring& v) { e.SetMultiLine(v != L"false"); }},
    {L"readonly", [](CRichEditUI& e, const std::wstring& v) { e.SetReadOnly(ParseBool(v)); }},
    {L"password", [](CRichEditUI& e, const std::wstring& v) { e.SetPasswordMode(ParseBool(v)); }},
    {L"align",
     [](CRichEditUI& e, const std::wstring& v) {
         // Substring tests, the later words winning, as for labels; one alignment only.
         if (v.find(L"left") != std::wstring::npos) e.align_ = TextStyle::Left;
         if (v.find(L"center") != std::wstring::npos) e.align_ = TextStyle::Center;
         if (v.find(L"right") != std::wstring::npos) e.align_ = TextStyle::Right;
         // Alignment is part of what a layout is built for, so it must be laid out again.
         e.relayout();
         e.Invalidate();
     }},
    {L"font", [](CRichEditUI& e, const std::wstring& v) { e.SetFont(ParseInteger(v)); }},
    {L"textcolor", [](CRichEditUI& e, const std::wstring& v) { e.SetTextColor(ParseColor(v)); }},
    {L"textpadding", [](CRichEditUI& e, const std::wstring& v) { e.SetTextPadding(ParseRect(v)); }},
};

void CRichEditUI::SetAttribute(const std::wstring& name, const std::wstring& value) {
    if (!ApplyAttribute(kAttributes, *this, name, value)) CContainerUI::SetAttribute(name, value);
}

// ---- events ----

void CRichEditUI::DoEvent(TEventUI& event) {
    // With the mouse disabled, mouse events go straight to the container.
    if (!IsMouseEnabled() && IsMouseEvent(event.Type)) {
        CContainerUI::DoEvent(event);
        return;
    }
    switch (event.Type) {
        case UIEVENT_BUTTONDOWN:
        case UIEVENT_DBLCLICK:
            if (IsEnabled()) {
                SetFocus();
                // A click in a read-only view only takes focus and leaves the caret where it was.
                if (!readOnly_) caret_ = indexAt(event.ptMouse);
                Invalidate();
            }
            return;
        case UIEVENT_BUTTONUP:
        // Returning here keeps these events from the container. No selection is made by dragging.
        case UIEVENT_MOUSEMOVE: return;
        case UIEVENT_SETCURSOR:
            // A read-only view is not a place to type in: it keeps the arrow.
            ShowCursor(IsEnabled() && !readOnly_ ? platform::Cursor::IBeam : platform::Cursor::Arrow);
            return;
        case UIEVENT_SETFOCUS:
        case UIEVENT_KILLFOCUS:
            CContainerUI::DoEvent(event);
            Invalidate();
            return;
        case UIEVENT_SCROLLWHEEL: {
            CScrollBarUI* bar = GetVerticalScrollBar();
            // With no usable bar the wheel goes to the container.
            if (!bar || !bar->IsVisible() || !bar->IsEnabled()) break;
            // Fine-grained wheels send less than a notch; they still move.
            int64_t notches = event.wParam / platform::kWheelNotch;
            if (notches == 0) notches = event.wParam > 0 ? 1 : (event.wParam < 0 ? -1 : 0);
            notches = std::clamp<int64_t>(notches, -100, 100);
            scrollBy(int(-notches * kWheelLines * GetLineHeight()));
            return;
        }
        case UIEVENT_CHAR:
            if (!IsFocused()) break;
            // Line breaks and tabs come as keys; other control characters are not text.
            if (event.chKey < 0x20 || event.chKey == 0x7F || event.chKey > 0x10FFFF) return;
            InsertText(std::wstring(1, wchar_t(event.chKey)));
            return;
        case UIEVENT_KEYDOWN: {
            if (!IsFocused()) break;
            std::wstring text = GetText();
            caret_ = std::min(caret_, text.size());
            bool editable = !readOnly_ && IsEnabled();
            switch (event.key) {
                // Up, Down and the page keys only scroll; the caret stays put.
                case platform::Key::Up: LineUp(); return;
                case platform::Key::Down: LineDown(); return;
                case platform::Key::PageUp: PageUp(); return;
                case platform::Key::PageDown: PageDown(); return;
                case platform::Key::Home:
                    caret_ = 0;
                    HomeUp();
                    Invalidate();
                    return;
                case platform::Key::End:
                    caret_ = text.size();
                    EndDown();
                    Invalidate();
                    return;
                case platform::Key::Left:
                    // Guarded because the caret is unsigned. Right relies on SetCaret clamping it
                    // to the text's end.
                    if (caret_ > 0) SetCaret(caret_ - 1);
                    return;
                case platform::Key::Right: SetCaret(caret_ + 1); return;
                case platform::Key::Return: {
                    bool ctrl = event.wKeyState & platform::keystate::Control;
                    // An unwanted Return goes on to the container. A wanted one sends "return"
                    // even in a read-only view.
                    if (!(ctrl ? wantCtrlReturn_ : wantReturn_)) break;
                    if (editable && multiLine_) InsertText(L"\n");
                    if (GetManager()) GetManager()->SendNotify(this, L"return");
                    return;
                }
                case platform::Key::Tab:
                    if (!wantTab_) break;
                    if (editable) InsertText(L"\t");
                    return;
                case platform::Key::Backspace:
                case platform::Key::Delete: {
                    if (!editable) return;
                    bool back = event.key == platform::Key::Backspace;
                    // Backspace at the start and Delete at the end have nothing to remove.
                    if (back ? caret_ == 0 : caret_ >= text.size()) return;
                    size_t at = back ? caret_ - 1 : caret_;
                    size_t count = 1;
                    // A "\r\n" pair is one line break.
                    if (back && at > 0 && text[at] == L'\n' && text[at - 1] == L'\r') {
                        --at;
                        ++count;
                    }
                    // Delete on the "\r" of a pair removes both characters. For Backspace,
                    // "a\r\nb" with the caret at 3 becomes "ab" with the caret at 1.
                    if (!back && text[at] == L'\r' && at + 1 < text.size() && text[at + 1] == L'\n') ++count;
                    text.erase(at, count);
                    CContainerUI::SetText(text);
                    // Both keys leave the caret at the erase position.
                    caret_ = at;
                    relayout();
                    ensureCaretVisible();
                    changed();
                    return;
                }
                default: break;
            }
            break;
        }
        default: break;
    }
    // Events not handled above, including unwanted Return and Tab, reach the container here.
    CContainerUI::DoEvent(event);
}

}  // namespace SkinUI
