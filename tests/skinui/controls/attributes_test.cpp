// Which layout attribute names each control class takes, and what a few of them make of their values. A
// name a class does not take ends as a custom attribute of the control, so a name lost on the way through
// a class and its bases shows up there.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "skinui/builder/control_factory.h"
#include "skinui/controls/button.h"
#include "skinui/controls/combo.h"
#include "skinui/controls/edit.h"
#include "skinui/controls/label.h"
#include "skinui/controls/progress.h"
#include "skinui/controls/rich_edit.h"
#include "skinui/core/control.h"
#include "skinui/render/render_text.h"
#include "utility/text_codec.h"

namespace {

using namespace SkinUI;
using Names = std::vector<std::wstring>;

// The names every class in kClasses must take, since each entry lists this set among what it
// takes; a class that stops passing one of them on to its base fails here.
const Names kControl = {L"pos",        L"padding",      L"bkcolor",     L"bkcolor1",         L"bkcolor2",
                        L"bkcolor3",   L"bkcolorIndex", L"bordercolor", L"focusbordercolor", L"colorhsl",
                        L"bordersize", L"borderstyle",  L"borderround", L"bkimage",          L"bkEnlargeimage",
                        L"width",      L"height",       L"minwidth",    L"minheight",        L"maxwidth",
                        L"maxheight",  L"name",         L"text",        L"tooltip",          L"userdata",
                        L"tag",        L"enabled",      L"mouse",       L"keyboard",         L"visible",
                        L"float",      L"shortcut",     L"menu",        L"virtualwnd"};
// Label names, taken by eight of the classes and refused by CControlUI. The combo and the rich
// edit list neither way, and carry their overlapping names (textpadding, textcolor, align, font)
// in their own sets instead.
const Names kLabel = {L"align",         L"valign",        L"endellipsis",       L"multiline",
                      L"font",          L"textcolor",     L"disabledtextcolor", L"textpadding",
                      L"showhtml",      L"enabledeffect", L"enabledluminous",   L"enabledstroke",
                      L"enabledshadow", L"luminousfuzzy", L"gradientangle",     L"gradientlength",
                      L"shadowoffset",  L"textcolor1",    L"textshadowcolora",  L"textshadowcolorb",
                      L"strokecolor",   L"minwidthex",    L"maxwidthex"};
// Button names, taken by the button, option and check box. They are refused by the plain control,
// label, text, rich edit and list label element. foreimage also sits in kProgress, so CLabelUI,
// refusing both sets, checks it twice.
const Names kButton = {
    L"normalimage",        L"hotimage",           L"pushedimage",    L"focusedimage",    L"disabledimage",
    L"foreimage",          L"hotforeimage",       L"standardimage",  L"redFilePath",     L"showred",
    L"fadedelta",          L"hotbkcolor",         L"pushbkcolor",    L"disabledbkcolor", L"hottextcolor",
    L"pushedtextcolor",    L"focusedtextcolor",   L"hotbordercolor", L"showcursor",      L"drawmulline",
    L"redFilePathEnlarge", L"normalEnlargeImage", L"hotEnlargeImage"};
// Taken only by COptionUI and CCheckBoxUI, so a button, progress, edit or combo must leave these
// as custom attributes.
const Names kOption = {
    L"group",           L"selected",         L"selectedimage", L"selectedhotimage", L"selecteddisabledimage",
    L"selectedbkcolor", L"selectedtextcolor"};
// CProgressUI alone takes these; CLabelUI and CComboUI must refuse them.
const Names kProgress = {L"foreimage", L"forecolor", L"hor", L"min", L"max", L"value"};
// The edit's full set, half of which (normalimage, hotimage, focusedimage, disabledimage,
// standardimage, hotbordercolor, normalEnlargeImage) is shared with kButton.
const Names kEdit = {L"readonly",      L"numberonly", L"password",       L"autoselall",        L"maxchar",
                     L"normalimage",   L"hotimage",   L"focusedimage",   L"disabledimage",     L"standardimage",
                     L"nativebkcolor", L"caretcolor", L"hotbordercolor", L"normalEnlargeImage"};
// The names of kEdit that are not in kButton. Button, option and combo take the shared picture
// names, so they can only be tested as refusing this remainder, not the whole of kEdit.
const Names kEditOwn = {L"readonly", L"numberonly",    L"password",  L"autoselall",
                        L"maxchar",  L"nativebkcolor", L"caretcolor"};
// Container names, taken by the combo and the rich edit and refused by the plain control.
const Names kContainer = {L"inset", L"mousechild", L"childpadding", L"childalign", L"childvalign"};
// Item appearance names for list owners. Only CComboUI takes them, and the edit, rich edit and
// list label element must refuse them.
const Names kListInfo = {
    L"itemheight",          L"itemfont",          L"itemalign",      L"itemtextpadding",       L"itemtextcolor",
    L"itembkcolor",         L"itembkimage",       L"itemaltbk",      L"itemselectedtextcolor", L"itemselectedbkcolor",
    L"itemselectedimage",   L"itemhottextcolor",  L"itemhotbkcolor", L"itemhotimage",          L"itemdisabledtextcolor",
    L"itemdisabledbkcolor", L"itemdisabledimage", L"itemvlinesize",  L"itemvlinecolor",        L"itemhlinesize",
    L"itemhlinecolor",      L"itemshowhtml"};
// The combo's own names. kLabel is not listed for the combo, so textpadding and textcolor are
// taken through this set alone.
const Names kCombo = {L"textpadding",   L"showtext",    L"showtextcolor", L"textcolor",      L"hotbkcolor",
                      L"pushedbkcolor", L"normalimage", L"hotimage",      L"pushedimage",    L"focusedimage",
                      L"disabledimage", L"dropbox",     L"dropboxsize",   L"hotEnlargeImage"};
// The rich edit's own names. Several of them (align, font, textcolor, textpadding, multiline,
// readonly, password) match label or edit names, and the rich edit takes no label or edit set.
const Names kRichEdit = {L"autovscroll", L"autohscroll", L"wanttab",   L"wantreturn", L"wantctrlreturn",
                         L"transparent", L"rich",        L"multiline", L"readonly",   L"password",
                         L"align",       L"font",        L"textcolor", L"textpadding"};
// Any name ending so, on the classes with state pictures: pictures for enlarged displays, a mode never entered.
const Names kEnlarged = {L"bkEnlargeImage", L"xEnlargeImage"};
// Letter case counts, and a near miss is no match.
const Names kNobody = {L"Text", L"normalImage", L"EnlargeImagex", L"textcolor2", L"itemheight ", L""};

// One parameter row: the factory name of the class, the name sets it must consume, and the sets
// whose every name must end up as a custom attribute.
struct ClassNames {
    const wchar_t* className;
    std::vector<const Names*> takes;
    std::vector<const Names*> refuses;
};

// Lets googletest print the parameter as the class name in failure output instead of a byte dump.
void PrintTo(const ClassNames& c, std::ostream* os) { *os << utility::wideToUtf8(c.className); }

class AttributeNames : public ::testing::TestWithParam<ClassNames> {};

// A name counts as taken when, after SetAttribute with the value 1, no custom attribute of that
// name holds anything. It counts as refused when the custom attribute comes back exactly as 1.
TEST_P(AttributeNames, TheClassAndItsBasesTakeTheirOwnAndNoOthers) {
    // Each name gets a freshly created control, so a name set earlier cannot leave state that
    // changes how a later one is handled.
    auto make = [&] { return std::unique_ptr<CControlUI>(CControlFactory::Instance().Create(GetParam().className)); };
    for (const Names* names : GetParam().takes) {
        for (const std::wstring& name : *names) {
            auto control = make();
            ASSERT_NE(control, nullptr);
            control->SetAttribute(name, L"1");
            EXPECT_EQ(control->GetCustomAttribute(name), L"") << utility::wideToUtf8(name) << " was not taken";
        }
    }
    for (const Names* names : GetParam().refuses) {
        for (const std::wstring& name : *names) {
            if (name.empty()) continue;  // never stored
            auto control = make();
            control->SetAttribute(name, L"1");
            EXPECT_EQ(control->GetCustomAttribute(name), L"1") << utility::wideToUtf8(name) << " was taken";
        }
    }
}

// Each class takes its own sets and its bases', and the refused sets pick names from siblings and
// subclasses. kEnlarged is taken by the button, option, check box, edit and combo, and refused by
// the plain control, label, progress and rich edit.
const ClassNames kClasses[] = {
    {L"CControlUI", {&kControl}, {&kLabel, &kButton, &kEdit, &kContainer, &kEnlarged, &kNobody}},
    {L"CLabelUI", {&kControl, &kLabel}, {&kButton, &kProgress, &kEnlarged, &kNobody}},
    {L"CTextUI", {&kControl, &kLabel}, {&kButton, &kNobody}},
    {L"CButtonUI", {&kControl, &kLabel, &kButton, &kEnlarged}, {&kOption, &kEditOwn, &kNobody}},
    {L"COptionUI", {&kControl, &kLabel, &kButton, &kOption, &kEnlarged}, {&kEditOwn, &kNobody}},
    {L"CCheckBoxUI", {&kControl, &kLabel, &kButton, &kOption, &kEnlarged}, {&kNobody}},
    {L"CProgressUI", {&kControl, &kLabel, &kProgress}, {&kOption, &kEnlarged, &kNobody}},
    {L"CEditUI", {&kControl, &kLabel, &kEdit, &kEnlarged}, {&kOption, &kListInfo, &kNobody}},
    {L"CComboUI",
     {&kControl, &kContainer, &kListInfo, &kCombo, &kEnlarged},
     {&kProgress, &kOption, &kEditOwn, &kNobody}},
    {L"CRichEditUI", {&kControl, &kContainer, &kRichEdit}, {&kButton, &kListInfo, &kEnlarged, &kNobody}},
    {L"CListLabelElementUI", {&kControl, &kLabel}, {&kButton, &kListInfo, &kNobody}},
};

// Test names drop the leading letter of the class name, so CLabelUI runs as
// Controls/AttributeNames.TheClassAndItsBasesTakeTheirOwnAndNoOthers/LabelUI.
INSTANTIATE_TEST_SUITE_P(Controls, AttributeNames, ::testing::ValuesIn(kClasses),
                         [](const auto& info) { return utility::wideToUtf8(info.param.className).substr(1); });

// ---- what some values become ----

struct ValueCase {
    // Becomes the test name through the name generator below, so it must be unique and hold only
    // letters, digits and underscores.
    const char* name;
    const wchar_t* className;
    std::vector<std::pair<std::wstring, std::wstring>> attributes;  // applied in order
    // Turns the control's state into text compared with expected; it casts to the class named by
    // className.
    std::function<std::string(CControlUI&)> observe;
    std::string expected;
};

// Prints the case by its name in failure messages.
void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.name; }

// Spells out a text style as words. Center is tested before Right and VCenter before Bottom, so a
// style with both bits reads as center or vcenter; with neither bit the words are left and top.
// For example, Right | VCenter | SingleLine gives right vcenter single.
std::string alignOf(unsigned style) {
    using namespace TextStyle;
    std::string s = (style & Center) ? "center" : (style & Right) ? "right" : "left";
    s += (style & VCenter) ? " vcenter" : (style & Bottom) ? " bottom" : " top";
    if (style & SingleLine) s += " single";
    if (style & WordBreak) s += " wrap";
    if (style & EndEllipsis) s += " ellipsis";
    return s;
}

// The reference dynamic_cast throws std::bad_cast on a control that is not a CLabelUI, so the
// button case passes only if a button is a label.
std::string labelStyle(CControlUI& c) { return alignOf(dynamic_cast<CLabelUI&>(c).GetTextStyle()); }
// Reads the combo's item style together with its item height; in the case below, itemheight -4
// shows as height 0.
std::string itemStyle(CControlUI& c) {
    const TListInfoUI& info = dynamic_cast<CComboUI&>(c).GetListInfo();
    return alignOf(info.textStyle) + " height " + std::to_string(info.height);
}

class AttributeValues : public ::testing::TestWithParam<ValueCase> {};

// Every attribute goes to one control in the listed order, so later values can override earlier
// ones before observe reads the result.
TEST_P(AttributeValues, BecomeTheControlsState) {
    std::unique_ptr<CControlUI> control(CControlFactory::Instance().Create(GetParam().className));
    ASSERT_NE(control, nullptr);
    for (const auto& [name, value] : GetParam().attributes) control->SetAttribute(name, value);
    EXPECT_EQ(GetParam().observe(*control), GetParam().expected);
}

// Worked values: align vcenter gives center because center is a substring of vcenter. maxchar -3
// reads back as 0, and dropboxsize -5,300 reads back as 0x300. valign bottom set before align left
// keeps bottom, so align changes only the horizontal bits.
const ValueCase kValues[] = {
    // Alignment words are found as substrings, the later tests winning.
    {"LabelAlignLaterWordWins", L"CLabelUI", {{L"align", L"right center"}}, labelStyle, "right vcenter single"},
    {"LabelAlignCenterInsideVcenter", L"CLabelUI", {{L"align", L"vcenter"}}, labelStyle, "center vcenter single"},
    {"LabelAlignKeepsTheVerticalPlace",
     L"CLabelUI",
     {{L"valign", L"bottom"}, {L"align", L"left"}},
     labelStyle,
     "left bottom single"},
    {"LabelValign", L"CLabelUI", {{L"valign", L"top vcenter"}}, labelStyle, "left vcenter single"},
    {"LabelMultilineAndEllipsis",
     L"CLabelUI",
     {{L"multiline", L"true"}, {L"endellipsis", L"true"}},
     labelStyle,
     "left vcenter wrap ellipsis"},
    {"LabelMultilineOffAgain",
     L"CLabelUI",
     {{L"multiline", L"true"}, {L"multiline", L"True"}},
     labelStyle,
     "left vcenter single wrap"},
    {"ButtonDrawsSeveralLinesThroughMultiline",
     L"CButtonUI",
     {{L"drawmulline", L"true"}},
     labelStyle,
     "center vcenter wrap"},
    {"ComboItemsAlignLikeLabels",
     L"CComboUI",
     {{L"itemalign", L"center right"}, {L"itemheight", L"-4"}},
     itemStyle,
     "right vcenter single height 0"},
    {"RichEditTakesOneAlignment",
     L"CRichEditUI",
     {{L"align", L"center right"}},
     [](CControlUI& c) { return std::to_string(dynamic_cast<CRichEditUI&>(c).GetAlign()); },
     std::to_string(TextStyle::Right)},
    {"EditMaximumIsNeverNegative",
     L"CEditUI",
     {{L"maxchar", L"-3"}},
     [](CControlUI& c) { return std::to_string(dynamic_cast<CEditUI&>(c).GetMaxChar()); },
     "0"},
    {"EditModes",
     L"CEditUI",
     {{L"readonly", L"true"}, {L"numberonly", L"true"}, {L"password", L"false"}},
     [](CControlUI& c) {
         // std::to_string of a bool goes through the int overload, giving 1 or 0, so 110 reads as
         // read-only, number-only, not password.
         auto& e = dynamic_cast<CEditUI&>(c);
         return std::to_string(e.IsReadOnly()) + std::to_string(e.IsNumberOnly()) + std::to_string(e.IsPasswordMode());
     },
     "110"},
    {"ComboDropBoxSizeIsNeverNegative",
     L"CComboUI",
     {{L"dropboxsize", L"-5,300"}},
     [](CControlUI& c) {
         // The width of -5 reads back as 0, while the height of 300 is kept.
         SkinSize s = dynamic_cast<CComboUI&>(c).GetDropBoxSize();
         return std::to_string(s.cx) + "x" + std::to_string(s.cy);
     },
     "0x300"},
    {"ProgressRange",
     L"CProgressUI",
     {{L"min", L"10"}, {L"max", L"20"}, {L"value", L"50"}, {L"hor", L"false"}},
     [](CControlUI& c) {
         // value 50 lies past max 20 and reads back as 20; hor false reads as upwards.
         auto& p = dynamic_cast<CProgressUI&>(c);
         return std::to_string(p.GetMinValue()) + ".." + std::to_string(p.GetMaxValue()) + " at " +
                std::to_string(p.GetValue()) + (p.IsHorizontal() ? " across" : " upwards");
     },
     "10..20 at 20 upwards"},
    {"OptionGroupAndSelection",
     L"COptionUI",
     {{L"group", L"lang"}, {L"selected", L"true"}},
     [](CControlUI& c) {
         // The group name comes back as set, converted to UTF-8 for the comparison.
         auto& o = dynamic_cast<COptionUI&>(c);
         return utility::wideToUtf8(o.GetGroup()) + (o.IsSelected() ? " selected" : "");
     },
     "lang selected"},
    {"LabelEffects",
     L"CLabelUI",
     {{L"enabledeffect", L"true"},
      {L"enabledstroke", L"true"},
      {L"shadowoffset", L"2,3"},
      {L"strokecolor", L"#FF102030"},
      {L"luminousfuzzy", L"1.5"}},
     [](CControlUI& c) {
         auto& l = dynamic_cast<CLabelUI&>(c);
         const TEffectText& e = l.GetEffect();
         // 96 bytes hold this output. %d prints each flag as 0 or 1, so 010 means stroke on with
         // luminous and shadow off, and %.2f shows the fuzziness 1.5 as 1.50.
         char text[96];
         std::snprintf(text, sizeof text, "%d %d%d%d %d,%d %08X %.2f", l.IsEffectEnabled(), e.luminous, e.stroke,
                       e.shadow, e.shadowOffset.cx, e.shadowOffset.cy, e.strokeColor, e.luminousFuzzy);
         return std::string(text);
     },
     "1 010 2,3 FF102030 1.50"},
};

// Cases are named by their name field.
INSTANTIATE_TEST_SUITE_P(Controls, AttributeValues, ::testing::ValuesIn(kValues),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
