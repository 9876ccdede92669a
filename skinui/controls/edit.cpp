// CEditUI, the toolkit's own single-line editor. Sections: text and selection, clipboard, caret placement,
// keys and mouse, attributes, painting.
#include "skinui/controls/edit.h"

#include <algorithm>

#include "platform/clipboard.h"
#include "skinui/core/paint_manager.h"
#include "skinui/render/render_color.h"
#include "skinui/render/render_text.h"

namespace SkinUI {

namespace {

// Caret colour used while "caretcolor" is unset (0); the selection colour is used only when there
// is no manager.
constexpr uint32_t kDefaultCaretColor = 0xFF000000;
constexpr uint32_t kDefaultSelectionColor = 0xFFBAE4FF;

// Control characters (below space, and DEL) are always refused; in number-only mode anything but
// '0' to '9' is too, including signs and decimal points.
bool refused(wchar_t ch, bool numberOnly) {
    if (ch < 0x20 || ch == 0x7F) return true;
    return numberOnly && (ch < L'0' || ch > L'9');
}

}  // namespace

CEditUI::CEditUI() {
    SetTextPadding({4, 3, 4, 3});
    SetBkColor(0xFFFFFFFF);
    SetKeyboardEnabled(true);
}

// alive_ is shared with pending clipboard callbacks; the false flag tells them the editor is gone.
CEditUI::~CEditUI() { *alive_ = false; }

// ---- text and selection ----

void* CEditUI::GetInterface(std::wstring_view name) {
    if (name == L"Edit") return this;
    return CLabelUI::GetInterface(name);
}

// A disabled edit is neither a tab stop nor asks for a cursor.
unsigned CEditUI::GetControlFlags() const { return IsEnabled() ? UIFLAG_TABSTOP | UIFLAG_SETCURSOR : 0; }

// "maxchar" limits typing only: a text set by code (a long path) is kept whole, or the next "killfocus"
// would store a cut one.
void CEditUI::SetText(const std::wstring& text) {
    CLabelUI::SetText(text);
    // Caret and anchor both go to the end: no selection, and typing appends.
    caret_ = anchor_ = text.size();
}

void CEditUI::SetMaxChar(size_t count) { maxChar_ = count; }

void CEditUI::SetReadOnly(bool readOnly) {
    readOnly_ = readOnly;
    Invalidate();
}

void CEditUI::SetNumberOnly(bool numberOnly) { numberOnly_ = numberOnly; }

void CEditUI::SetPasswordMode(bool password) {
    password_ = password;
    Invalidate();
}

// The anchor is the start and the caret the end; start may exceed end, leaving the caret on the
// left. Both are clamped to the text length.
void CEditUI::SetSel(size_t start, size_t end) {
    size_t size = GetText().size();
    anchor_ = std::min(start, size);
    caret_ = std::min(end, size);
    Invalidate();
}

std::wstring CEditUI::GetSelText() const {
    const std::wstring& text = GetText();
    // Clamping the start keeps substr from throwing when a stale index lies past the text's end.
    size_t start = std::min(GetSelStart(), text.size());
    return text.substr(start, std::min(GetSelEnd(), text.size()) - start);
}

void CEditUI::changed() {
    Invalidate();
    if (GetManager()) GetManager()->SendNotify(this, L"textchanged");
}

// Works on the caller's copy, which the caller must store; an empty selection returns false and
// leaves the caret alone.
bool CEditUI::deleteSelection(std::wstring& text) {
    size_t start = std::min(GetSelStart(), text.size());
    size_t end = std::min(GetSelEnd(), text.size());
    if (start == end) return false;
    text.erase(start, end - start);
    caret_ = anchor_ = start;
    return true;
}

bool CEditUI::InsertText(const std::wstring& text) {
    if (readOnly_ || !IsEnabled()) return false;
    std::wstring current = GetText();
    std::wstring accepted;
    for (wchar_t ch : text) {
        if (!refused(ch, numberOnly_)) accepted += ch;
    }
    // A refused paste leaves the selection in place.
    if (accepted.empty()) return false;
    // The selection goes before the room is reckoned, so replacing it frees its characters:
    // "maxchar" 5, "abcde" all selected, typing "x" leaves "x".
    bool removed = deleteSelection(current);
    // Room is 0 when the text is already at or over the limit, which code-set text may be.
    size_t room = maxChar_ > current.size() ? maxChar_ - current.size() : 0;
    accepted.resize(std::min(accepted.size(), room));
    // When nothing fits but a selection was removed, the deletion alone is still stored and
    // notified.
    if (accepted.empty() && !removed) return false;
    caret_ = std::min(caret_, current.size());
    current.insert(caret_, accepted);
    // The new caret is reckoned before the text is stored and applied after it, collapsing the
    // selection to just past the inserted characters.
    size_t caret = caret_ + accepted.size();
    CLabelUI::SetText(current);
    caret_ = anchor_ = caret;
    changed();
    return true;
}

// ---- clipboard ----

void CEditUI::Copy() {
    std::wstring selected = GetSelText();
    // A password field never reaches the clipboard.
    if (password_ || selected.empty()) return;
    platform::setClipboardText(selected);
}

void CEditUI::Cut() {
    // Cut needs a non-empty selection and a writable, enabled field; it copies through Copy, then
    // deletes.
    if (password_ || readOnly_ || !IsEnabled() || GetSelStart() == GetSelEnd()) return;
    Copy();
    std::wstring text = GetText();
    deleteSelection(text);
    size_t caret = caret_;
    CLabelUI::SetText(text);
    caret_ = anchor_ = caret;
    changed();
}

void CEditUI::Paste() {
    if (readOnly_ || !IsEnabled()) return;
    // The callback may run after the editor is gone; the shared flag it holds outlives the editor
    // and is checked before this is touched.
    std::shared_ptr<bool> alive = alive_;
    platform::requestClipboardText([this, alive](const std::wstring& text) {
        if (!*alive) return;
        // A copied line's own line break is dropped; breaks inside a block become blanks in a one-line field.
        std::wstring flat = text;
        while (!flat.empty() && (flat.back() == L'\n' || flat.back() == L'\r')) flat.pop_back();
        std::erase(flat, L'\r');
        std::replace(flat.begin(), flat.end(), L'\n', L' ');
        std::replace(flat.begin(), flat.end(), L'\t', L' ');
        // Example: "a\tb\r\nc\r\n" becomes "a b c" before InsertText filters it and applies
        // "maxchar".
        InsertText(flat);
    });
}

// ---- caret placement ----

std::wstring CEditUI::shownText() const {
    // One mask character per character keeps measurement and caret placement matching what is
    // drawn.
    return password_ ? std::wstring(GetText().size(), passwordChar_) : GetText();
}

// The width in pixels of the first `count` shown characters in font_; `count` is clamped to the
// text.
int CEditUI::prefixWidth(const std::wstring& shown, size_t count) {
    count = std::min(count, shown.size());
    if (count == 0) return 0;
    // Measuring happens outside a paint too (clicks), so it gets a context of its own.
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(scratch);
    SkinRect measure{0, 0, 0, 0};
    DrawText(cr, GetManager(), measure, shown.substr(0, count), 0, font_, TextStyle::SingleLine | TextStyle::CalcRect);
    cairo_destroy(cr);
    cairo_surface_destroy(scratch);
    return RectWidth(measure);
}

size_t CEditUI::CaretIndexAt(int x) {
    std::wstring shown = shownText();
    // The offset is measured from the unscrolled text's left edge, so it lines up with
    // prefixWidth.
    int offset = x - (rcItem_.left + textPadding_.left) + scrollX_;
    if (offset <= 0 || shown.empty()) return 0;
    // Widths grow with the count: a binary search finds the first prefix reaching the point.
    size_t low = 0, high = shown.size();
    while (low < high) {
        size_t mid = (low + high) / 2;
        if (prefixWidth(shown, mid + 1) < offset)
            low = mid + 1;
        else
            high = mid;
    }
    // A point past the last character puts the caret at the end.
    if (low >= shown.size()) return shown.size();
    int before = prefixWidth(shown, low), after = prefixWidth(shown, low + 1);
    return offset - before > after - offset ? low + 1 : low;
}

void CEditUI::moveCaret(size_t to, bool extend) {
    caret_ = std::min(to, GetText().size());
    // Extending keeps the anchor, so the selection grows or shrinks from where it started.
    if (!extend) anchor_ = caret_;
    Invalidate();
}

// ---- keys and mouse ----

bool CEditUI::handleKey(const TEventUI& event) {
    std::wstring text = GetText();
    // Indices are clamped so they are valid for this copy of the text.
    caret_ = std::min(caret_, text.size());
    anchor_ = std::min(anchor_, text.size());
    const bool shift = event.wKeyState & platform::keystate::Shift;
    const bool control = event.wKeyState & platform::keystate::Control;
    switch (event.key) {
        case platform::Key::Return:
            // Return only notifies; nothing is inserted into a one-line field.
            if (GetManager()) GetManager()->SendNotify(this, L"return");
            return true;
        case platform::Key::Left:
            // Without Shift a selection collapses to its start before the caret moves.
            if (!shift && anchor_ != caret_)
                moveCaret(GetSelStart(), false);
            else
                moveCaret(caret_ > 0 ? caret_ - 1 : 0, shift);
            return true;
        case platform::Key::Right:
            if (!shift && anchor_ != caret_)
                moveCaret(GetSelEnd(), false);
            else
                moveCaret(caret_ + 1, shift);
            return true;
        case platform::Key::Home: moveCaret(0, shift); return true;
        case platform::Key::End: moveCaret(text.size(), shift); return true;
        case platform::Key::Backspace:
        case platform::Key::Delete: {
            // A read-only or disabled field still consumes the key, so it reaches nothing else.
            if (readOnly_ || !IsEnabled()) return true;
            if (!deleteSelection(text)) {
                bool back = event.key == platform::Key::Backspace;
                // Backspace at the start or Delete at the end changes nothing and sends no
                // "textchanged".
                if (back ? caret_ == 0 : caret_ >= text.size()) return true;
                size_t at = back ? caret_ - 1 : caret_;
                text.erase(at, 1);
                caret_ = anchor_ = at;
            }
            size_t caret = caret_;
            CLabelUI::SetText(text);
            caret_ = anchor_ = caret;
            changed();
            return true;
        }
        default: break;
    }
    // Letter keys are compared by their uppercase code; Control+Insert copies and Shift+Insert
    // pastes, as the branches below show.
    auto is = [&](char letter) { return event.key == platform::Key(letter); };
    if (control && is('A'))
        SetSelAll();
    else if (control && (is('C') || event.key == platform::Key::Insert))
        Copy();
    else if (control && is('X'))
        Cut();
    else if ((control && is('V')) || (shift && event.key == platform::Key::Insert))
        Paste();
    else
        return false;
    return true;
}

void CEditUI::DoEvent(TEventUI& event) {
    // With the mouse disabled, mouse events skip the editing logic and go to the label.
    if (!IsMouseEnabled() && IsMouseEvent(event.Type)) {
        CLabelUI::DoEvent(event);
        return;
    }
    switch (event.Type) {
        case UIEVENT_BUTTONDOWN:
        case UIEVENT_DBLCLICK:
            if (IsEnabled()) {
                // The manager gives the focus before the press arrives: a press that brought it keeps the
                // select-all of "autoselall".
                bool opening = focusedByPress_;
                focusedByPress_ = false;
                SetFocus();
                if (!opening || !autoSelectAll_) {
                    // Shift extends from the old anchor, except on the press that focused the
                    // field.
                    bool extend = (event.wKeyState & platform::keystate::Shift) && !opening;
                    moveCaret(CaretIndexAt(event.ptMouse.x), extend);
                }
                // A double click selects the whole text, whatever the press did before.
                if (event.Type == UIEVENT_DBLCLICK) SetSelAll();
                // Captured marks a drag until the button comes up.
                state_ |= ButtonState::Captured;
            }
            return;
        case UIEVENT_MOUSEMOVE:
            // Dragging with the button held extends the selection.
            if ((state_ & ButtonState::Captured) && IsFocused()) moveCaret(CaretIndexAt(event.ptMouse.x), true);
            return;
        case UIEVENT_BUTTONUP: state_ &= ~ButtonState::Captured; return;
        case UIEVENT_SETFOCUS:
            CLabelUI::DoEvent(event);
            // The flag lives until the next press, key or character clears it, so a press arriving
            // while it is set is the one that brought the focus.
            focusedByPress_ = true;
            if (autoSelectAll_) SetSelAll();
            Invalidate();
            return;
        case UIEVENT_KILLFOCUS:
            CLabelUI::DoEvent(event);
            focusedByPress_ = false;
            // Leaving drops an uncommitted composition and collapses the selection at the caret.
            preedit_.clear();
            anchor_ = caret_;
            state_ &= ~ButtonState::Captured;
            Invalidate();
            return;
        case UIEVENT_MOUSEENTER:
            if (IsEnabled()) state_ |= ButtonState::Hot;
            Invalidate();
            return;
        case UIEVENT_MOUSELEAVE:
            state_ &= ~ButtonState::Hot;
            Invalidate();
            return;
        case UIEVENT_CHAR: {
            if (!IsFocused()) return;
            focusedByPress_ = false;
            std::wstring text;
            // A code point above 0xFFFF fits one wchar_t only where wchar_t is 32-bit; otherwise
            // nothing is appended and InsertText refuses the empty string.
            if (event.chKey <= 0xFFFF || sizeof(wchar_t) == 4) text += wchar_t(event.chKey);
            InsertText(text);
            return;
        }
        case UIEVENT_SETCURSOR: ShowCursor(IsEnabled() ? platform::Cursor::IBeam : platform::Cursor::Arrow); return;
        case UIEVENT_IMECOMPOSITION:
            if (!IsFocused() || readOnly_) return;
            // The composition replaces any earlier one and is only painted, never inserted into
            // the text.
            preedit_ = event.sText;
            Invalidate();
            return;
        case UIEVENT_KEYDOWN:
            focusedByPress_ = false;
            if (IsFocused() && handleKey(event)) return;
            // Keys handleKey leaves go on to the label.
            break;
        default: break;
    }
    CLabelUI::DoEvent(event);
}

// ---- attributes ----

const TAttributeHandler<CEditUI> CEditUI::kAttributes[] = {
    {L"readonly", [](CEditUI& e, const std::wstring& v) { e.SetReadOnly(ParseBool(v)); }},
    {L"numberonly", [](CEditUI& e, const std::wstring& v) { e.SetNumberOnly(ParseBool(v)); }},
    {L"password", [](CEditUI& e, const std::wstring& v) { e.SetPasswordMode(ParseBool(v)); }},
    {L"autoselall", SetBoolAttribute<&CEditUI::autoSelectAll_>},
    {L"maxchar", [](CEditUI& e, const std::wstring& v) { e.SetMaxChar(size_t(std::max(0, ParseInteger(v)))); }},
    {L"normalimage", SetImageAttribute<&CEditUI::normalImage_>},
    {L"hotimage", SetImageAttribute<&CEditUI::hotImage_>},
    {L"focusedimage", SetImageAttribute<&CEditUI::focusedImage_>},
    {L"disabledimage", SetImageAttribute<&CEditUI::disabledImage_>},
    {L"standardimage", SetImageAttribute<&CEditUI::standardImage_>},
    {L"nativebkcolor", SetColorAttribute<&CEditUI::nativeBkColor_>},
    {L"caretcolor", SetColorAttribute<&CEditUI::caretColor_>},
    {L"hotbordercolor", SetColorAttribute<&CEditUI::hotBorderColor_>},
};

void CEditUI::SetAttribute(const std::wstring& name, const std::wstring& value) {
    if (ApplyAttribute(kAttributes, *this, name, value)) return;
    // Attributes ending in "EnlargeImage" are swallowed before the label could apply them.
    if (name.ends_with(L"EnlargeImage")) return;  // never in that mode
    CLabelUI::SetAttribute(name, value);
}

// ---- painting ----

void CEditUI::PaintStatusImage(cairo_t* cr) {
    // Standard image pictures: normal, hot, focused, disabled.
    auto state = [&](TDrawInfo& own, int part) {
        // The state's own image wins; otherwise part `part` of "standardimage" cut in four is
        // drawn. A state drawing neither falls through to the next one down, ending at normal.
        return DrawImage(cr, own) || DrawImagePart(cr, standardImage_, part, 4);
    };
    if (!IsEnabled() && state(disabledImage_, 3)) return;
    if (IsFocused() && state(focusedImage_, 2)) return;
    if ((state_ & ButtonState::Hot) && state(hotImage_, 1)) return;
    state(normalImage_, 0);
}

void CEditUI::PaintBorder(cairo_t* cr) {
    // Focus has its own border colour; hot comes next.
    if (!(state_ & ButtonState::Hot) || hotBorderColor_ == 0 || (IsFocused() && GetFocusBorderColor() != 0)) {
        CLabelUI::PaintBorder(cr);
        return;
    }
    TBorderStyle border{GetBorderRect(), hotBorderColor_, 0, GetBorderRound(), GetBorderStyle()};
    DrawBorder(cr, rcItem_, border, false);
}

SkinRect CEditUI::textArea() const { return DeflateRect(rcItem_, textPadding_); }

void CEditUI::PaintText(cairo_t* cr) {
    // The native background fills only while focused.
    if (IsFocused() && nativeBkColor_) DrawColor(cr, IntersectRect(rcItem_, rcPaint_), nativeBkColor_);
    const SkinRect area = textArea();
    if (IsEmptyRect(area)) return;
    // A composition of the input method shows at the caret, underlined, until it is committed.
    std::wstring shown = shownText();
    const size_t caret = std::min(caret_, shown.size());
    const bool composing = IsFocused() && !preedit_.empty();
    // The composition goes into the shown copy only; the caret is drawn after it.
    if (composing) shown.insert(caret, preedit_);
    const size_t caretShown = caret + (composing ? preedit_.size() : 0);

    const int height = GetFontHeight(GetManager(), font_);
    // The line is centred on the whole control, not on the padded area.
    const int top = rcItem_.top + (RectHeight(rcItem_) - height) / 2;
    const int fullWidth = prefixWidth(shown, shown.size());
    const int caretX = prefixWidth(shown, caretShown);
    // Scroll so that the caret stays in view; text that fits is never scrolled.
    const int room = RectWidth(area);
    if (fullWidth < room)
        scrollX_ = 0;
    else if (caretX - scrollX_ > room - 1)
        scrollX_ = caretX - room + 1;
    else if (caretX < scrollX_)
        scrollX_ = caretX;
    // The clamp keeps the scroll between 0 and the text width minus room plus one, leaving a pixel
    // for the caret after the last character.
    scrollX_ = std::clamp(scrollX_, 0, std::max(0, fullWidth - room + 1));
    const int origin = area.left - scrollX_;

    cairo_save(cr);
    SkinRect clip = IntersectRect(area, rcPaint_);
    cairo_rectangle(cr, clip.left, clip.top, RectWidth(clip), RectHeight(clip));
    cairo_clip(cr);
    // The selection is hidden while unfocused or composing.
    if (IsFocused() && !composing && GetSelStart() != GetSelEnd()) {
        uint32_t color = GetManager() ? GetManager()->GetDefaultSelectedBkColor() : kDefaultSelectionColor;
        SkinRect selection{origin + prefixWidth(shown, GetSelStart()), top, origin + prefixWidth(shown, GetSelEnd()),
                           top + height};
        DrawColor(cr, IntersectRect(selection, clip), color);
    }
    if (!shown.empty()) {
        // Alignment, wrapping and ellipsis are stripped: the text is always one line from the
        // scrolled origin.
        const unsigned style =
            (textStyle_ & ~(TextStyle::Center | TextStyle::Right | TextStyle::WordBreak | TextStyle::EndEllipsis)) |
            TextStyle::SingleLine;
        // The rectangle is at least as wide as the whole text plus one, so the text is not cut or
        // ellipsized; the clip limits what shows.
        SkinRect rect{origin, area.top, std::max(area.right, origin + fullWidth + 1), area.bottom};
        DrawText(cr, GetManager(), rect, shown, CurrentTextColor(), font_, style);
    }
    if (composing) {
        // A one-pixel underline at the line's bottom runs from the caret to the composition's end.
        int from = origin + prefixWidth(shown, caret);
        DrawColor(cr, IntersectRect(SkinRect{from, top + height - 1, origin + caretX, top + height}, clip),
                  CurrentTextColor());
    }
    cairo_restore(cr);

    if (!IsFocused()) return;
    const int left = origin + caretX;
    // The area is reported on every focused paint, read-only included.
    if (GetManager() && GetManager()->GetPaintWindow()) {
        // The input method places its candidate list next to this rectangle.
        GetManager()->GetPaintWindow()->setTextInputArea(platform::Rect{left, top, left + 1, top + height});
    }
    // A read-only field shows no caret.
    if (readOnly_) return;
    uint32_t color = caretColor_ ? caretColor_ : kDefaultCaretColor;
    DrawColor(cr, IntersectRect(SkinRect{left, top, left + 1, top + height}, IntersectRect(rcItem_, rcPaint_)), color);
}

}  // namespace SkinUI
