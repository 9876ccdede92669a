/*
 * Checks two environment helpers against tables of cases. asUserEnvironment must keep the
 * session's variables in their order and let the installer's own LANG replace the session's in
 * place. It then appends the prefixed settings, DO_NOT_TRACK, LANGUAGE and LSAN_OPTIONS, and ends
 * with the marker exactly once. analyticsOptOut must return the reason it finds, or an empty text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/download_impl.h"
#include "platform/privileges.h"

namespace {

using Env = std::vector<std::string>;

TEST(AsUserEnvironment, TheSessionWithTheInstallersOwnSettingsAndTheMarker) {
    // The expected lists show that the installer's own HOME never replaces the session's, and that
    // names matching only a prefix are not carried.
    const Env session{"HOME=/home/u", "USER=u", "PATH=/usr/bin", "DISPLAY=:0", "LANG=de_DE.UTF-8"};
    struct Case {
        const char* what;
        Env own;
        Env expected;
    } cases[] = {
        {"nothing of its own",
         {"HOME=/root", "SUDO_UID=1000", "XDG_CONFIG_HOME=/root/.config"},
         {"HOME=/home/u", "USER=u", "PATH=/usr/bin", "DISPLAY=:0", "LANG=de_DE.UTF-8", "NIMBARO_STARTED_AS_USER=1"}},
        {"every NIMBARO_ setting and the tracking choice",
         {"NIMBARO_DEPLOYMENT=/etc/d.ini", "NIMBARO_X=1", "DO_NOT_TRACK=1", "HOME=/root"},
         {"HOME=/home/u", "USER=u", "PATH=/usr/bin", "DISPLAY=:0", "LANG=de_DE.UTF-8", "NIMBARO_DEPLOYMENT=/etc/d.ini",
          "NIMBARO_X=1", "DO_NOT_TRACK=1", "NIMBARO_STARTED_AS_USER=1"}},
        {"the locale of the terminal wins over the session's",
         {"LANG=fr_FR.UTF-8", "LANGUAGE=fr"},
         {"HOME=/home/u", "USER=u", "PATH=/usr/bin", "DISPLAY=:0", "LANG=fr_FR.UTF-8", "LANGUAGE=fr",
          "NIMBARO_STARTED_AS_USER=1"}},
        {"a marker already there is set once",
         {"NIMBARO_STARTED_AS_USER=1"},
         {"HOME=/home/u", "USER=u", "PATH=/usr/bin", "DISPLAY=:0", "LANG=de_DE.UTF-8", "NIMBARO_STARTED_AS_USER=1"}},
        {"an instrumented build's checker options",
         {"LSAN_OPTIONS=suppressions=/s/lsan.supp"},
         {"HOME=/home/u", "USER=u", "PATH=/usr/bin", "DISPLAY=:0", "LANG=de_DE.UTF-8",
          "LSAN_OPTIONS=suppressions=/s/lsan.supp", "NIMBARO_STARTED_AS_USER=1"}},
        {"a prefix alone is no setting",
         {"NIMBAROX=1", "DO_NOT_TRACKING=1"},
         {"HOME=/home/u", "USER=u", "PATH=/usr/bin", "DISPLAY=:0", "LANG=de_DE.UTF-8", "NIMBARO_STARTED_AS_USER=1"}},
    };
    // Each description is streamed into the failure message so a failing row can be found.
    for (const auto& c : cases) EXPECT_EQ(platform::asUserEnvironment(session, c.own), c.expected) << c.what;
}

TEST(AnalyticsOptOut, EnvironmentOrCommandLine) {
    struct Case {
        std::optional<std::string> doNotTrack;
        const wchar_t* commandLine;
        std::wstring reason;
    } cases[] = {
        {std::nullopt, L"", L""},
        {"1", L"", L"DO_NOT_TRACK=1"},
        {"0", L"", L""},
        {"", L"", L""},
        {std::nullopt, L"silent=1|analytics=0", L"analytics=0"},
        {std::nullopt, L"Analytics = 0|silent=1", L"analytics=0"},
        {std::nullopt, L"analytics=1", L""},
        {"0", L"analytics=0", L"analytics=0"},
    };
    // The command-line item matches regardless of case and of blanks around the equals sign, as
    // "Analytics = 0" shows, and the reason comes back in lower case. An environment value other
    // than 1 gives no reason.
    for (const auto& c : cases)
        EXPECT_EQ(analyticsOptOut(c.doNotTrack, c.commandLine), c.reason)
            << c.doNotTrack.value_or("unset") << " / " << c.commandLine;
}

}  // namespace
