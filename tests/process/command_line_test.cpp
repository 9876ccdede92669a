#include <gtest/gtest.h>

#include "model/game_packages.h"
#include "model/player_launcher.h"
#include "model/post_install.h"
#include "platform/process.h"
#include "utility/text_codec.h"

namespace {

using Args = std::vector<std::string>;

TEST(SplitCommandLine, FollowsTheWindowsRules) {
    struct Case {
        const char* text;
        Args args;
    } cases[] = {
        {"", {}},
        {"   \t ", {}},
        {"a b\tc", {"a", "b", "c"}},
        {"  a   b  ", {"a", "b"}},
        {R"("a b" c)", {"a b", "c"}},
        {R"(-path="/home/u/My Games/Nimbaro9/")", {"-path=/home/u/My Games/Nimbaro9/"}},
        {R"(-silence -downloader -openid=12345 -language=en -path="/h/N/N9/")",
         {"-silence", "-downloader", "-openid=12345", "-language=en", "-path=/h/N/N9/"}},
        {R"("")", {""}},
        {R"(a "" b)", {"a", "", "b"}},
        {R"(a\\b c\d)", {R"(a\\b)", R"(c\d)"}},  // backslashes not before a quote are literal
        {R"(a\"b)", {R"(a"b)"}},                 // 2n+1 backslashes: n of them and a literal quote
        {R"(a\\\"b)", {R"(a\"b)"}},
        {R"("a\\" b)", {R"(a\)", "b"}},  // 2n backslashes: n of them, and the quote closes
        {R"("C:\Nimbaro\Nimbaro9\" x)", {R"(C:\Nimbaro\Nimbaro9" x)"}},  // the classic trap: \" is a quote
        {R"("a""b")", {R"(a"b)"}},                                       // three quotes in a row give one
        {R"(""")", {R"(")"}},
        {R"(x"y z"w)", {"xy zw"}},  // quotes group in the middle of an argument
        {R"("open)", {"open"}},     // an unclosed quote runs to the end
        {"package=com.example.game|package=x", {"package=com.example.game|package=x"}},
        {"\xE4\xB8\xAD \"\xE6\x96\x87 x\"", {"\xE4\xB8\xAD", "\xE6\x96\x87 x"}},  // UTF-8 passes through
    };
    for (const auto& c : cases) EXPECT_EQ(platform::splitCommandLine(c.text), c.args) << "text: " << c.text;
}

TEST(PlayerLaunch, CommandLineAndArguments) {
    EXPECT_EQ(playerExecutable(L"/home/u/Nimbaro/Nimbaro9/"), L"/home/u/Nimbaro/Nimbaro9/qxplayer");
    EXPECT_EQ(playerExecutable(L"/home/u/Nimbaro/Nimbaro9"), L"/home/u/Nimbaro/Nimbaro9/qxplayer");

    EXPECT_EQ(packageParameters(L"com.example.game"), L"downloadpackage=com.example.game|package=com.example.game");
    EXPECT_EQ(packageParameters(L""), L"");

    // An empty parameter text still leaves the space after the quoted path; the program gets no argument.
    EXPECT_EQ(tokenCommandLine(L"/opt/n/qxplayer", L""), L"\"/opt/n/qxplayer\" ");
    EXPECT_EQ(playerArguments(L""), Args{});
    EXPECT_EQ(tokenCommandLine(L"/my dir/qxplayer", L"package=a.b"), L"\"/my dir/qxplayer\" package=a.b");
    EXPECT_EQ(playerArguments(L"downloadpackage=a.b|package=a.b"), Args{"downloadpackage=a.b|package=a.b"});
    EXPECT_EQ(playerArguments(L"apk=\"/home/u/My Games/g.apk\" show=true"),
              (Args{"apk=/home/u/My Games/g.apk", "show=true"}));
}

// Values from the network or the user, as the parameter strings carry them: each must come back as one
// argument, unchanged, wherever it stands in the string.
const char* const kHostileArguments[] = {
    "",
    "plain",
    "two words",
    "tab\there",
    R"(quote"inside)",
    R"("fully quoted")",
    R"(x" --index 5 "y)",  // would add arguments of its own
    R"(trailing\)",        // would escape a closing quote
    R"(trailing\\)",
    R"(back\"slash)",
    R"(\\server\share\")",
    R"(""")",
    "\xE4\xB8\xAD \xE6\x96\x87",  // UTF-8 with a blank
    "a\nb",
};

TEST(QuoteCommandLineArgument, EveryValueComesBackAsOneArgumentUnchanged) {
    for (const char* value : kHostileArguments) {
        for (bool always : {false, true}) {
            std::string quoted = platform::quoteCommandLineArgument(value, always);
            EXPECT_EQ(platform::splitCommandLine(quoted), Args{value}) << "value: " << value;
            EXPECT_EQ(platform::splitCommandLine("first " + quoted + " last"), (Args{"first", value, "last"}))
                << "value: " << value;
            // Glued to an option name, as "-path=" is.
            EXPECT_EQ(platform::splitCommandLine("-path=" + quoted + " x"), (Args{std::string("-path=") + value, "x"}))
                << "value: " << value;
        }
    }
    // Plain values keep their plain form.
    EXPECT_EQ(platform::quoteCommandLineArgument("com.example.game"), "com.example.game");
    EXPECT_EQ(platform::quoteCommandLineArgument("/a/b", true), "\"/a/b\"");
}

TEST(QuoteCommandLineArgument, NamesFromTheNetworkAddNoArgumentsToTheProgramsStarted) {
    for (const char* value : kHostileArguments) {
        std::wstring name = utility::utf8ToWide(value);
        std::string utf8 = utility::wideToUtf8(name);

        AppPackageInfo app;
        app.gameName = name;
        app.packageName = name;
        app.obbUrl = L"https://127.0.0.1/data.obb";
        std::string folder = "/home/u/My \"Games\"/N9";
        std::wstring params = installApkParameters(utility::utf8ToWide(folder), app);
        Args args = platform::splitCommandLine(utility::wideToUtf8(params));
        // A name the file-name check refuses gives an empty path, still one argument each.
        std::string apk = utility::wideToUtf8(gamePackageFile(utility::utf8ToWide(folder), app));
        std::string obb = utility::wideToUtf8(gameDataFile(utility::utf8ToWide(folder), app));
        EXPECT_EQ(args, (Args{"installapk", "--index", "0", "--filename", apk, "--packagename", utf8, "--fileobb", obb,
                              "--wait", "--hide"}))
            << "name: " << value;

        if (!name.empty()) {
            EXPECT_EQ(playerArguments(packageParameters(name)), Args{"downloadpackage=" + utf8 + "|package=" + utf8})
                << "name: " << value;
        }

        app.downloadUrl.clear();
        app.gameId = L"77";
        PostInstallAction action = decidePostInstall({app}, L"");
        ASSERT_EQ(action.kind, PostInstallAction::Kind::RunPlayer);
        EXPECT_EQ(playerArguments(action.parameters).size(), 1u) << "name: " << value;
    }
}

}  // namespace
