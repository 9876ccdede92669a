// How a run of the real binary ends: an exit code per outcome, at any moment on SIGTERM, the last analytics
// event delivered, and a full disk reported as a failure.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>

#include "installer_run.h"
#include "model/install_path.h"
#include "support/child_process.h"
#include "support/test_env.h"
#include "support/test_server.h"

extern char** environ;

using namespace testing_support;
using Clock = std::chrono::steady_clock;

namespace {

constexpr const char* kVariantDoc = "/player_files/en/tavrel";
constexpr const char* kOpenIdDoc = "/player_files/openidconfig/12345.data";
constexpr const char* kInstallerName = "nimbaro9_en_12345_x";

std::string variantDoc(const std::string& installerUrl, const std::string& md5 = "") {
    std::string member = R"("url": ")" + installerUrl + "\"";
    if (!md5.empty()) member += R"(, "md5": ")" + md5 + "\"";
    return R"({"json": {"kvr9": {)" + member + "}}}";
}

// Local time of day in milliseconds, as the log's records carry it.
int64_t timeOfDayMs(std::chrono::system_clock::time_point when) {
    time_t seconds = std::chrono::system_clock::to_time_t(when);
    tm local{};
    localtime_r(&seconds, &local);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count() % 1000;
    return ((int64_t(local.tm_hour) * 60 + local.tm_min) * 60 + local.tm_sec) * 1000 + ms;
}

// The time of day of the first record of `function` whose text contains `text` ("MM-DD\tHH:MM:SS.mmm\t...").
std::optional<int64_t> recordTimeOfDayMs(const std::string& log, const std::string& function, const std::string& text) {
    size_t at = log.find("\t" + function + "\t");
    while (at != std::string::npos) {
        size_t lineStart = log.rfind('\n', at);
        lineStart = lineStart == std::string::npos ? 0 : lineStart + 1;
        size_t lineEnd = log.find('\n', at);
        std::string line = log.substr(lineStart, lineEnd - lineStart);
        int h = 0, m = 0, sec = 0, ms = 0;
        if (line.find(text) != std::string::npos &&
            std::sscanf(line.c_str(), "%*d-%*d\t%d:%d:%d.%d", &h, &m, &sec, &ms) == 4)
            return ((int64_t(h) * 60 + m) * 60 + sec) * 1000 + ms;
        at = log.find("\t" + function + "\t", at + 1);
    }
    return std::nullopt;
}

bool sanitizerQuiet(const std::string& stderrText) {
    return stderrText.find("Sanitizer") == std::string::npos && stderrText.find("runtime error") == std::string::npos;
}

// A folder on a RAM file system, which never counts as an install root.
class ShmDir {
public:
    ShmDir() {
        std::string tmpl = "/dev/shm/nimbaro-home-XXXXXX";
        path_ = mkdtemp(tmpl.data()) ? tmpl : std::string();
    }
    ~ShmDir() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Processes whose command line mentions `needle`.
std::vector<int> processesMentioning(const std::string& needle) {
    std::vector<int> found;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
        std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        if (readFile(entry.path().string() + "/cmdline").find(needle) != std::string::npos)
            found.push_back(std::stoi(name));
    }
    return found;
}

// Runs the program with a file-size limit, as a full disk would stop its writes (the signal that the limit
// raises is ignored, so a write fails with an error instead). Returns the exit code, or nullopt on time-out.
std::optional<int> runWithFileSizeLimit(const std::vector<std::string>& argv,
                                        const std::map<std::string, std::optional<std::string>>& env, rlim_t limit,
                                        const std::string& outputDir, int timeoutMs) {
    std::map<std::string, std::string> merged;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        size_t eq = entry.find('=');
        if (eq != std::string::npos) merged[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    for (const auto& [name, value] : env) {
        if (value)
            merged[name] = *value;
        else
            merged.erase(name);
    }
    std::vector<std::string> envStrings;
    for (const auto& [name, value] : merged) envStrings.push_back(name + "=" + value);
    std::vector<char*> envp, args;
    for (auto& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argCopy = argv;
    for (auto& a : argCopy) args.push_back(a.data());
    args.push_back(nullptr);
    std::string errPath = outputDir + "/stderr.txt";

    pid_t pid = fork();
    if (pid == 0) {
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (err >= 0) dup2(err, 2);
        int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, 0);
            dup2(null, 1);
        }
        signal(SIGXFSZ, SIG_IGN);
        rlimit rl{limit, limit};
        setrlimit(RLIMIT_FSIZE, &rl);
        if (chdir(outputDir.c_str()) != 0) _exit(126);
        execve(args[0], args.data(), envp.data());
        _exit(127);
    }
    if (pid < 0) return std::nullopt;
    for (int waited = 0; waited <= timeoutMs; waited += 20) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return std::nullopt;
}

// SIGTERM in each phase of a run ends it within 2 s with the documented code: 14 for a silent run, 0 for
// the windowed installer. A download stops without leaving a half installer under its name; the emulator's
// installer, once started, is left to finish.
TEST(InstallerRun, SilentRunEndsWithinTwoSecondsOnSigtermInEachPhase) {
    struct Case {
        const char* phase;
        bool silent;
        // Routes the run needs; `server` serves the fake emulator as "emulator-setup".
        std::function<void(const TestServer& server)> routes;
        // The moment to send the signal.
        std::function<bool(const TestServer& server, const std::string& folder)> ready;
        bool installerLeftRunning;
        const char* noHalfFile;  // a download that the signal broke off: neither it nor its temporary remain
    };
    auto requested = [](const std::string& path, size_t count = 1) {
        return [path, count](const TestServer& server, const std::string&) {
            size_t n = 0;
            for (const auto& r : server.requests()) n += r.path == path;
            return n >= count;
        };
    };
    const Case cases[] = {
        {"configuration", true,
         [](const TestServer& s) { s.setRoute(kVariantDoc, R"({"json": {}, "stall_after": 1})"); },
         requested(kVariantDoc), false, "Nimbaro"},
        {"configuration, windowed", false,
         [](const TestServer& s) { s.setRoute(kVariantDoc, R"({"json": {}, "stall_after": 1})"); },
         requested(kVariantDoc), false, "Nimbaro"},
        {"download", true,
         [](const TestServer& s) {
             s.addFile("setup.bin", patternBytes(4 * 1024 * 1024));
             s.setRoute(kVariantDoc, variantDoc(s.url("/setup.bin")));
             s.setRoute("/setup.bin", R"({"stall_after": 65536})");
         },
         requested("/setup.bin"), false, "Nimbaro"},
        {"download by libcurl", true,
         [](const TestServer& s) {
             s.addFile("setup.bin", patternBytes(4 * 1024 * 1024));
             s.setRoute(kVariantDoc, variantDoc(s.url("/setup.bin")));
             s.setRoute("/setup.bin", R"({"fail_first": 2, "stall_after": 65536})");
         },
         requested("/setup.bin", 3), false, "Nimbaro"},
        {"installation", true,
         [](const TestServer& s) { s.setRoute(kVariantDoc, variantDoc(s.url("/emulator-setup"))); },
         [](const TestServer&, const std::string& folder) {
             return std::filesystem::exists(folder + "installer.args.jsonl");
         },
         true, nullptr},
        {"game packages", true,
         [](const TestServer& s) {
             s.setRoute(kVariantDoc, variantDoc(s.url("/emulator-setup")));
             s.addFile("game.apk", patternBytes(1024 * 1024));
             s.setRoute("/game.apk", R"({"stall_after": 4096})");
             s.setRoute(kOpenIdDoc, R"({"json": {"result": [{"app_download_url": ")" + s.url("/game.apk") +
                                        R"(", "app_package_name": "com.example.game", "gamename": "Game"}]}})");
         },
         requested("/game.apk"), false, "Game.apk"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.phase);
        TestServer server;
        ASSERT_TRUE(server.ok());
        BuildTreeHome home;
        server.addFile("emulator-setup", readFile(NIMBARO_FAKE_EMULATOR));
        c.routes(server);
        std::string folder = home.path() + "/Nimbaro/Nimbaro9/";
        auto env = home.env(server.writeDeploymentFile());
        // The emulator's installer outlives the run it belongs to.
        env["NIMBARO_FAKE_INSTALL_DELAY_MS"] = "5000";
        std::string exe = copyInstaller(home.path(), kInstallerName);
        std::vector<std::string> argv{exe};
        if (c.silent) argv.push_back("silent=1");
        ChildProcess child(argv, env, home.path());
        ASSERT_TRUE(waitUntil([&] { return c.ready(server, folder); }, 60000)) << home.log();

        auto signalled = Clock::now();
        int64_t signalledAt = timeOfDayMs(std::chrono::system_clock::now());
        child.signal(SIGTERM);
        auto code = child.wait(10000);
        auto took = Clock::now() - signalled;
        ASSERT_TRUE(code.has_value()) << "no end after SIGTERM";
        EXPECT_EQ(*code, c.silent ? 14 : 0) << readFile(home.path() + "/stderr.txt");
        // The program's own end is its last record; an instrumented build then still runs its leak check,
        // which takes its time on a loaded machine.
        std::optional<int64_t> endedAt = recordTimeOfDayMs(home.log(), "main", "end run");
        ASSERT_TRUE(endedAt.has_value()) << home.log();
        EXPECT_LT(*endedAt - signalledAt, 2000) << home.log();
#if !defined(NIMBARO_INSTRUMENTED_BUILD)
        EXPECT_LT(took, std::chrono::seconds(2));
#else
        EXPECT_LT(took, std::chrono::seconds(6));
#endif
        EXPECT_TRUE(sanitizerQuiet(readFile(home.path() + "/stderr.txt"))) << readFile(home.path() + "/stderr.txt");
        if (c.installerLeftRunning) {
            EXPECT_FALSE(processesMentioning("-path=" + folder).empty()) << "the emulator's installer was cut short";
        }
        if (c.noHalfFile) {
            EXPECT_FALSE(std::filesystem::exists(folder + c.noHalfFile)) << "a half file under its own name";
            // A partial download may stay as ".part" for the next start to continue from.
        }
        // It ends by itself before the next case kills emulator programs by name.
        EXPECT_TRUE(waitUntil([&] { return processesMentioning("-path=" + folder).empty(); }, 30000));
    }
}

// Every exit code of the README's table, produced by the real binary (0 and 11 by the runs in
// installer_run_test.cpp, 14 by the SIGTERM cases above).
TEST(InstallerRun, SilentRunExitCodesOfTheReadme) {
    struct Case {
        const char* name;
        int code;
        const char* said;  // on standard error
        std::function<void(TestServer& server, BuildTreeHome& home)> prepare;
        bool shmHome;  // a home on a RAM file system offers no install root
    };
    const Case cases[] = {
        {"another installer runs", 10, "another installer is running", [](TestServer&, BuildTreeHome&) {}, false},
        {"the installer cannot be started", 12, "could not be started",
         [](TestServer& s, BuildTreeHome&) {
             s.addFile("setup.bin", "this is no program\n");
             s.setRoute(kVariantDoc, variantDoc(s.url("/setup.bin")));
         },
         false},
        {"the installer leaves no emulator", 13, "the emulator is missing",
         [](TestServer& s, BuildTreeHome&) {
             s.addFile("setup.bin", "#!/bin/sh\nexit 0\n");
             s.setRoute(kVariantDoc, variantDoc(s.url("/setup.bin")));
         },
         false},
        {"no install root", 15, "no install folder can be used", [](TestServer&, BuildTreeHome&) {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestServer server;
        ASSERT_TRUE(server.ok());
        BuildTreeHome buildHome;
        ShmDir shm;
        std::string homePath = c.shmHome ? shm.path() : buildHome.path();
        if (c.shmHome) {
            for (auto sub : {"/.config", "/.local/state", "/run"}) std::filesystem::create_directories(homePath + sub);
            ScopedEnv homeEnv("HOME", homePath);
            if (!helper::disk::getMaxFreeSpaceDrive().empty()) GTEST_SKIP() << "this machine has another install root";
        }
        c.prepare(server, buildHome);
        auto env = buildHome.env(server.writeDeploymentFile());
        if (c.shmHome) {
            env["HOME"] = homePath;
            env["XDG_CONFIG_HOME"] = homePath + "/.config";
            env["XDG_STATE_HOME"] = homePath + "/.local/state";
            env["XDG_RUNTIME_DIR"] = homePath + "/run";
        }
        std::string exe = copyInstaller(buildHome.path(), kInstallerName);
        std::unique_ptr<ChildProcess> first;
        if (c.code == 10) {
            first = std::make_unique<ChildProcess>(std::vector<std::string>{exe}, env);
            ASSERT_TRUE(waitUntil([&] { return buildHome.log().find("wnd not exist") != std::string::npos; }));
        }
        auto code = runProgram({exe, "silent=1"}, env, 120000, buildHome.path());
        ASSERT_TRUE(code.has_value()) << "the run did not end";
        std::string said = readFile(buildHome.path() + "/stderr.txt");
        EXPECT_EQ(*code, c.code) << said;
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        if (c.shmHome) {
            EXPECT_EQ(countEvents(server, "download_Success") + countEvents(server, "download_Error"), 0u);
        }
        if (first) {
            first->signal(SIGTERM);
            EXPECT_EQ(first->wait(10000), std::optional<int>(0));
        }
    }
}

// The last event of a silent run arrives whatever ended it: the process used to end a millisecond after
// queueing it. NIMBARO_DELIVERY_RUNS sets the repetitions (20 locally; CI keeps it small to stay fast).
TEST(InstallerRun, SilentRunDeliversItsLastEvent) {
    int runs = 2;
    if (const char* n = std::getenv("NIMBARO_DELIVERY_RUNS")) runs = std::max(1, std::atoi(n));
    struct Case {
        const char* name;
        const char* lastEvent;
        int code;
        std::function<std::string(TestServer& server, BuildTreeHome& home)> prepare;  // the deployment file
    };
    auto standard = [](TestServer& s, BuildTreeHome&) { return s.writeDeploymentFile(); };
    const Case cases[] = {
        {"refused", "download_Error", 11,
         [](TestServer& s, BuildTreeHome& home) {
             // The configuration and the installer hosts refuse connections; analytics reaches the server.
             std::string file = home.path() + "/refused.ini";
             writeFile(file, "[hosts]\nresource = https://127.0.0.1:1\ncdn = https://127.0.0.1:1\nanalytics = " +
                                 s.baseUrl() + "\n[tls]\nca_file = " + s.caFile() + "\n");
             return file;
         }},
        {"unresolvable host", "download_Error", 11,
         [standard](TestServer& s, BuildTreeHome& home) {
             s.setRoute(kVariantDoc, variantDoc("https://nimbaro-installer.invalid/setup.bin"));
             return standard(s, home);
         }},
        {"404", "download_Error", 11,
         [standard](TestServer& s, BuildTreeHome& home) {
             s.setRoute(kVariantDoc, variantDoc(s.url("/gone.bin")));
             return standard(s, home);
         }},
        {"md5 mismatch", "download_Error", 11,
         [standard](TestServer& s, BuildTreeHome& home) {
             s.addFile("setup.bin", patternBytes(2 * 1024 * 1024));
             s.setRoute(kVariantDoc, variantDoc(s.url("/setup.bin"), "0123456789abcdef0123456789abcdef"));
             return standard(s, home);
         }},
        {"success", "download_installComplete", 0,
         [standard](TestServer& s, BuildTreeHome& home) {
             s.addFile("emulator-setup", readFile(NIMBARO_FAKE_EMULATOR));
             s.setRoute(kVariantDoc, variantDoc(s.url("/emulator-setup")));
             return standard(s, home);
         }},
    };
    for (const auto& c : cases) {
        int delivered = 0;
        for (int run = 0; run < runs; ++run) {
            SCOPED_TRACE(testing::Message() << c.name << ", run " << run + 1);
            TestServer server;
            ASSERT_TRUE(server.ok());
            BuildTreeHome home;
            std::string deployment = c.prepare(server, home);
            std::string exe = copyInstaller(home.path(), kInstallerName);
            auto code = runProgram({exe, "silent=1"}, home.env(deployment), 120000, home.path());
            ASSERT_TRUE(code.has_value());
            EXPECT_EQ(*code, c.code) << readFile(home.path() + "/stderr.txt");
            // Only what arrived while the process lived counts: the server keeps no queue of its own.
            auto events = eventsOf(server);
            delivered += !events.empty() && events.back().name == c.lastEvent;
        }
        EXPECT_EQ(delivered, runs) << c.name << ": the last event went missing";
    }
}

// A full disk stops the download's writes: the download fails, nothing is left under the installer's name
// and the installer never runs.
TEST(InstallerRun, SilentRunOntoAFullDiskFailsTheDownload) {
    TestServer server;
    ASSERT_TRUE(server.ok());
    BuildTreeHome home;
    std::string emulator = readFile(NIMBARO_FAKE_EMULATOR);
    std::string padded = emulator + "\n#" + std::string(3 * 1024 * 1024, 'x') + "\n";  // still the fake emulator
    server.addFile("setup.bin", padded);
    server.setRoute(kVariantDoc, variantDoc(server.url("/setup.bin")));
    std::string exe = copyInstaller(home.path(), kInstallerName);
    auto code = runWithFileSizeLimit({exe, "silent=1"}, home.env(server.writeDeploymentFile()), 1024 * 1024,
                                     home.path(), 120000);
    ASSERT_TRUE(code.has_value()) << "the run did not end";
    EXPECT_EQ(*code, 11) << readFile(home.path() + "/stderr.txt") << home.log();
    std::string folder = home.path() + "/Nimbaro/Nimbaro9/";
    EXPECT_FALSE(std::filesystem::exists(folder + "Nimbaro"));
    EXPECT_FALSE(std::filesystem::exists(folder + "Nimbaro.part")) << "a failed write keeps no partial file";
    EXPECT_FALSE(std::filesystem::exists(folder + "installer.args.jsonl")) << "the installer ran";
    auto events = eventsOf(server);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().name, "download_Error");
}

}  // namespace
