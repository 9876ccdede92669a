// The skinned window's controls as a screen reader gets them (the list handed to the platform), on the
// headless provider: roles from the classes, names from the shown text or the tooltip, states, the progress
// value, reading order, updates after a change, and the action pressing the control.
#include <gtest/gtest.h>

#include "platform/accessible.h"
#include "skinui/builder/accessible_tree.h"
#include "skinui/controls/button.h"
#include "skinui/controls/progress.h"
#include "support/skinui/headless_window.h"

namespace {

using namespace toolkit_test;
using platform::AccessibleNode;
using platform::AccessibleRole;
namespace st = platform::accessiblestate;

// 300 x 120: a title bar with an icon-only button, then a row with a check box, its sentence, a link and a
// push button, a progress bar, a hidden button and an edit.
const wchar_t kAccessibleLayout[] =
    LR"(<Window size="300,120">
  <VerticalLayout>
    <HorizontalLayout height="30">
      <Control/>
      <Button name="closebtn" width="30" tooltip="Close" normalimage="x.png"/>
    </HorizontalLayout>
    <HorizontalLayout height="30">
      <Option name="box" width="18" selected="true"/>
      <Label name="sentence" width="90" text="I &lt;b&gt;agree&lt;/b&gt;" showhtml="true"/>
      <Button name="link" width="60" text="Terms" showcursor="true"/>
      <Button name="go" width="60" text="Go" normalimage="go.png" enabled="false"/>
      <Button name="hidden" width="30" text="Hidden" visible="false"/>
    </HorizontalLayout>
    <Progress name="bar" height="10" min="0" max="200" value="50"/>
    <Edit name="path" height="30" text="/home/me"/>
    <Label name="empty" height="10"/>
  </VerticalLayout>
</Window>)";

class AccessibleTree : public HeadlessToolkitTest {
protected:
    static std::vector<std::string> lines(const std::vector<AccessibleNode>& nodes) {
        std::vector<std::string> out;
        for (const AccessibleNode& n : nodes) {
            std::string line = std::to_string(int(n.role)) + " " + narrow(n.name);
            if (n.states & st::Focusable) line += " focusable";
            if (n.states & st::Focused) line += " focused";
            if (n.states & st::Checked) line += " checked";
            if (!(n.states & st::Enabled)) line += " disabled";
            if (n.value >= 0) line += " value=" + std::to_string(n.value);
            if (!n.text.empty()) line += " text=" + narrow(n.text);
            out.push_back(line);
        }
        return out;
    }
    static std::string role(AccessibleRole r) { return std::to_string(int(r)); }
};

TEST_F(AccessibleTree, EveryVisibleControlWithItsRoleNameStatesAndValueInReadingOrder) {
    auto window = open(kAccessibleLayout);
    // Handed to the window with each paint.
    EXPECT_EQ(lines(platform::accessibleTree(window->GetHWND())),
              (std::vector<std::string>{
                  role(AccessibleRole::PushButton) + " Close focusable",   // icon-only: named by its tooltip
                  role(AccessibleRole::CheckBox) + "  focusable checked",  // no text: the window names it
                  role(AccessibleRole::Label) + " I agree",                // markup dropped
                  role(AccessibleRole::Link) + " Terms focusable",
                  role(AccessibleRole::PushButton) + " Go disabled",  // disabled: no tab stop either
                  role(AccessibleRole::ProgressBar) + "  value=25",
                  role(AccessibleRole::Entry) + "  focusable text=/home/me",  // named by nothing shown
              }));
}

TEST_F(AccessibleTree, ChangesReachTheListAndTheActionPressesTheControl) {
    auto window = open(kAccessibleLayout);
    find(*window, L"box")->AddCustomAttribute(L"accessiblename", L"I <b>agree</b>");
    static_cast<CProgressUI*>(find(*window, L"bar"))->SetValue(200);
    window->headless().pressKey(platform::Key::Tab);
    settle(*window);
    std::vector<AccessibleNode> nodes = platform::accessibleTree(window->GetHWND());
    ASSERT_EQ(nodes.size(), 7u);
    EXPECT_EQ(lines({nodes[0], nodes[1], nodes[5]}),
              (std::vector<std::string>{role(AccessibleRole::PushButton) + " Close focusable focused",
                                        role(AccessibleRole::CheckBox) + " I agree focusable checked",
                                        role(AccessibleRole::ProgressBar) + "  value=100"}));

    // The action presses the control as a click does; a control gone since is left alone.
    window->notes.clear();
    auto* box = static_cast<COptionUI*>(find(*window, L"box"));
    ASSERT_EQ(nodes[1].id, reinterpret_cast<uintptr_t>(box));
    EXPECT_TRUE(platform::pressAccessible(window->GetHWND(), nodes[1].id));
    EXPECT_FALSE(box->IsSelected());
    EXPECT_EQ(notesOf(*window, {"click"}), std::vector<std::string>{"click box"});
    EXPECT_FALSE(platform::pressAccessible(window->GetHWND(), 12345)) << "no such node";
    CControlUI* link = find(*window, L"link");
    const uintptr_t linkId = nodes[3].id;
    ASSERT_EQ(linkId, reinterpret_cast<uintptr_t>(link));
    static_cast<CContainerUI*>(link->GetParent())->Remove(link);
    settle(*window);
    window->notes.clear();
    EXPECT_FALSE(platform::pressAccessible(window->GetHWND(), linkId)) << "gone from the list with the paint";
    EXPECT_EQ(notesOf(*window, {"click"}), std::vector<std::string>{});
}

}  // namespace
