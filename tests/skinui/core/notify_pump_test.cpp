// Message maps: the exact control entry, the fallback entry for any control, the walk through base maps,
// both handler signatures and virtual windows.
#include "skinui/core/notify_pump.h"

#include <gtest/gtest.h>

#include "skinui/core/control.h"
#include "utility/text_codec.h"

using namespace SkinUI;

namespace {

// A second pump with one exact entry; the dispatch test registers it on DerivedPump under the
// virtual window name Page.
class PagePump : public CNotifyPump {
    SKINUI_DECLARE_NOTIFY_MAP()
public:
    // Handlers append a label here, so a case can check which entry ran and that no other did.
    std::vector<std::string> calls;
    void onPageClick(TNotifyMsg&) { calls.push_back("page click"); }
};

class BasePump : public CNotifyPump {
    SKINUI_DECLARE_NOTIFY_MAP()
public:
    std::vector<std::string> calls;
    void onOk(TNotifyMsg&) { calls.push_back("ok"); }
    void onAnyClick(TNotifyMsg&) { calls.push_back("any click"); }
    // Records the sender's name, which shows the control that reached the last fallback.
    void onLastAnyClick(TNotifyMsg& msg) {
        calls.push_back("last any click " + utility::wideToUtf8(msg.pSender->GetName()));
    }
    // The values signature gets wParam and lParam directly, so the test's 3 and 4 appear as
    // "scroll 3 4".
    void onListScroll(intptr_t wParam, intptr_t lParam) {
        calls.push_back("scroll " + std::to_string(wParam) + " " + std::to_string(lParam));
    }
};

// Its map names BasePump as base. A message with no match here is looked up in BasePump's map,
// where both its exact entries and its fallbacks still apply.
class DerivedPump : public BasePump {
    SKINUI_DECLARE_NOTIFY_MAP()
public:
    void onSpecial(TNotifyMsg&) { calls.push_back("special"); }
    void onAnyFocus(TNotifyMsg&) { calls.push_back("any focus"); }
};

}  // namespace

SKINUI_BEGIN_NOTIFY_MAP(PagePump, CNotifyPump)
SKINUI_NOTIFY_NAME(L"click", L"okbtn", onPageClick)
SKINUI_END_NOTIFY_MAP()

// The fallback entries come first and last on purpose: the exact entry wins wherever it stands, and of
// two fallbacks the last one counts.
SKINUI_BEGIN_NOTIFY_MAP(BasePump, CNotifyPump)
SKINUI_NOTIFY_TYPE(L"click", onAnyClick)
SKINUI_NOTIFY_NAME(L"click", L"okbtn", onOk)
SKINUI_NOTIFY_NAME_VALUES(L"scroll", L"list", onListScroll)
SKINUI_NOTIFY_TYPE(L"click", onLastAnyClick)
SKINUI_END_NOTIFY_MAP()

SKINUI_BEGIN_NOTIFY_MAP(DerivedPump, BasePump)
SKINUI_NOTIFY_NAME(L"click", L"special", onSpecial)
SKINUI_NOTIFY_TYPE(L"setfocus", onAnyFocus)
SKINUI_END_NOTIFY_MAP()

namespace {

struct PumpCase {
    const char* name;
    const wchar_t* type;
    const wchar_t* sender;
    const wchar_t* virtualWnd;
    std::vector<std::string> derivedCalls;  // what DerivedPump (with the page pump as "Page") runs
    std::vector<std::string> pageCalls;
};

void PrintTo(const PumpCase& c, std::ostream* os) { *os << c.name; }

class NotifyPumpDispatch : public ::testing::TestWithParam<PumpCase> {};

TEST_P(NotifyPumpDispatch, ChoosesTheEntry) {
    const PumpCase& c = GetParam();
    DerivedPump pump;
    PagePump page;
    ASSERT_TRUE(pump.AddVirtualWnd(L"Page", &page));
    // A second registration under a name already taken returns false.
    EXPECT_FALSE(pump.AddVirtualWnd(L"Page", &page));
    CControlUI sender;
    sender.SetName(c.sender);
    TNotifyMsg msg;
    msg.sType = c.type;
    msg.pSender = &sender;
    msg.sVirtualWnd = c.virtualWnd;
    msg.wParam = 3;
    msg.lParam = 4;
    // Going by the cases below, a registered virtual window's map is tried first, with its name
    // matched regardless of case. When that map has no entry, or the name is unknown, the pump's
    // own maps handle the message.
    pump.NotifyPump(msg);
    EXPECT_EQ(pump.calls, c.derivedCalls);
    EXPECT_EQ(page.calls, c.pageCalls);
}

// Types are compared exactly, so "Click" finds nothing. When the page handles a message,
// DerivedPump's own maps run nothing.
INSTANTIATE_TEST_SUITE_P(
    Maps, NotifyPumpDispatch,
    ::testing::Values(PumpCase{"ExactNameInTheBaseMap", L"click", L"okbtn", L"", {"ok"}, {}},
                      PumpCase{"LastFallbackOfTheBaseMap", L"click", L"other", L"", {"last any click other"}, {}},
                      PumpCase{"DerivedMapFirst", L"click", L"special", L"", {"special"}, {}},
                      PumpCase{"FallbackOfTheDerivedMap", L"setfocus", L"okbtn", L"", {"any focus"}, {}},
                      PumpCase{"ValuesSignature", L"scroll", L"list", L"", {"scroll 3 4"}, {}},
                      PumpCase{"NoEntryNoFallback", L"scroll", L"other", L"", {}, {}},
                      PumpCase{"TypeComparedExactly", L"Click", L"okbtn", L"", {}, {}},
                      PumpCase{"VirtualWindowIgnoringCase", L"click", L"okbtn", L"page", {}, {"page click"}},
                      PumpCase{
                          "VirtualWindowWithoutAHandler", L"click", L"other", L"PAGE", {"last any click other"}, {}},
                      PumpCase{"UnknownVirtualWindow", L"click", L"okbtn", L"nowhere", {"ok"}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
