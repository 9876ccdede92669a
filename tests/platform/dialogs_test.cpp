// The platform dialogs without a display, and their test responder.
#include <gtest/gtest.h>

#include "platform/dialogs.h"
#include "support/test_env.h"

namespace {

using namespace platform;

// Each test requires initWindowing(true) to report Headless, so that no real dialog can appear.
class Dialogs : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(initWindowing(true), WindowProvider::Headless); }
    // An empty responder brings back the built-in behaviour, so a responder set in one test cannot
    // answer in the next.
    void TearDown() override { setDialogResponder({}); }
};

TEST_F(Dialogs, MessageBoxWithoutADisplayWritesToStandardErrorAndAnswersTheSafeChoice) {
    struct Case {
        MessageButtons buttons;
        MessageResult answer;
    };
    // Without a display, the answer is the choice that declines: Ok when it is the only button,
    // otherwise Cancel or No.
    const Case cases[] = {{MessageButtons::Ok, MessageResult::Ok},
                          {MessageButtons::OkCancel, MessageResult::Cancel},
                          {MessageButtons::YesNo, MessageResult::No}};
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        // The wide text holds non-ASCII characters, and standard error must receive them as UTF-8
        // after the caption and a colon, ending in a newline.
        MessageResult r = messageBox(nullptr, L"load resource errr. location: x msg: Gr\u00f6\u00dfe \u4e2d", L"SkinUI",
                                     MessageIcon::Error, c.buttons);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(r, c.answer);
        EXPECT_EQ(err,
                  "SkinUI: load resource errr. location: x msg: Gr\xc3\xb6\xc3\x9f"
                  "e \xe4\xb8\xad\n");
    }
}

TEST_F(Dialogs, ResponderAnswersInsteadOfTheDialogs) {
    testing_support::IsolatedHome home;
    std::wstring seenText, seenStart;
    setDialogResponder({
        .messageBox =
            [&](const std::wstring& text, const std::wstring&, MessageIcon, MessageButtons) {
                seenText = text;
                return MessageResult::Yes;
            },
        .pickFolder = [&](const std::wstring&, const std::wstring& start) -> std::optional<std::wstring> {
            seenStart = start;
            return L"/chosen/folder";
        },
    });
    EXPECT_EQ(messageBox(nullptr, L"question", L"caption", MessageIcon::Question, MessageButtons::YesNo),
              MessageResult::Yes);
    EXPECT_EQ(seenText, L"question");
    EXPECT_EQ(pickFolder(nullptr, L"Choose"), std::optional<std::wstring>(L"/chosen/folder"));
    // The picker is given the home directory as its start, here the isolated one, widened char by
    // char for the comparison.
    EXPECT_EQ(seenStart, std::wstring(home.home().begin(), home.home().end()));

    setDialogResponder({});
    EXPECT_EQ(pickFolder(nullptr, L"Choose"), std::nullopt);  // no display: nothing can be picked
}

}  // namespace
