// What another user of the same machine can do to an installation: folders on a shared disk, a program
// named like a desktop shell at a root start, the single-instance name, a skin beside the executable, and
// launchers of the same name. Each runs the real installer (silent=1) as a throw-away user against the
// local server, with a second throw-away user as the other side. Root only: CI runs as root.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "installer_run.h"
#include "model/instance_identity.h"
#include "platform/logind.h"
#include "support/child_process.h"
#include "support/test_env.h"
#include "support/test_server.h"
#include "utility/text_codec.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

// The stand-in emulator's installer; `rate` > 0: padded to 2 MB and sent at that many bytes a second.
void serveEmulatorSetup(TestServer& server, int rate = 0) {
    std::string setup = readFile(NIMBARO_FAKE_EMULATOR);
    if (rate > 0) setup += "\n#" + std::string(2000000, 'x') + "\n";
    server.addFile("emulator-setup", setup);
    std::string rateField = rate > 0 ? R"(, "rate": )" + std::to_string(rate) : "";
    server.setRoute("/setup", R"({"file": "emulator-setup")" + rateField + "}");
    server.setRoute("/player_files/en/tavrel",
                    R"({"json": {"kvr9": {"ver": "9.0.1", "url": ")" + server.url("/setup") + R"("}}})");
}

// A folder everyone may write to, as a shared disk or /tmp is.
std::string sharedFolder(const TempDir& dir, const std::string& name) {
    std::string path = dir.path() + "/" + name;
    fs::create_directories(path);
    ::chmod(dir.path().c_str(), 0755);
    ::chmod(path.c_str(), 01777);
    return path;
}

// The environment of a run as `user`, with the state and configuration in their home.
std::map<std::string, std::optional<std::string>> userEnv(const ThrowAwayUser& user, const std::string& deployment) {
    return {{"HOME", user.home()},
            {"XDG_CONFIG_HOME", std::nullopt},
            {"XDG_STATE_HOME", std::nullopt},
            {"XDG_DATA_HOME", std::nullopt},
            {"XDG_RUNTIME_DIR", std::nullopt},
            {"TMPDIR", std::nullopt},
            {"NIMBARO_DEPLOYMENT", deployment},
            {"GIO_USE_PROXY_RESOLVER", "dummy"},
            {"no_proxy", "127.0.0.1,localhost"},
            {"http_proxy", std::nullopt},
            {"https_proxy", std::nullopt},
            {"SUDO_UID", std::nullopt},
            {"PKEXEC_UID", std::nullopt}};
}

std::string logOf(const ThrowAwayUser& user) {
    return readFile(user.home() + "/.local/state/downloader/downloader.log");
}

// The server's files and the installer copies must be readable by the throw-away users.
std::string installerFor(const TestServer& server, const std::string& folder, const std::string& source) {
    ::chmod(fs::path(server.root()).parent_path().c_str(), 0755);
    fs::create_directories(folder);
    ::chmod(folder.c_str(), 0755);
    std::string exe = folder + "/nimbaro9_en_12345_x";
    fs::copy_file(source, exe, fs::copy_options::overwrite_existing);
    ::chmod(exe.c_str(), 0755);
    return exe;
}

class LocalTrust : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(::geteuid(), 0u) << "these tests make users and mount namespaces: run them as root (CI does)";
        ASSERT_NE(victim.uid(), 0u) << "useradd failed: the machine cannot make the test's users";
        ASSERT_NE(other.uid(), 0u) << "useradd failed: the machine cannot make the test's users";
        ASSERT_TRUE(server.ok());
        ::chmod(work.path().c_str(), 0755);
        deployment = server.writeDeploymentFile();
        ::chmod(deployment.c_str(), 0644);
    }
    ThrowAwayUser victim{"v"};
    ThrowAwayUser other{"o"};
    TestServer server;
    std::string deployment;
    TempDir work;
};

// A world-writable disk bigger than the home's free space, in a mount namespace of the run's own, where the
// other user made the install folders first: a link where the download goes, programs of theirs where the
// emulator's go. Chosen by the free space, or named by an earlier installation in the registry.
TEST_F(LocalTrust, AnotherUsersFoldersOnASharedDiskAreNeverUsed) {
    serveEmulatorSetup(server);
    struct statvfs home {};
    ASSERT_EQ(::statvfs(victim.home().c_str(), &home), 0);
    uint64_t bigger = uint64_t(home.f_bavail) * home.f_frsize + (16ull << 30);
    std::string image = std::string(NIMBARO_BINARY_DIR) + "/test-homes/shared-disk-" + std::to_string(::getpid());
    fs::create_directories(fs::path(image).parent_path());
    { std::ofstream(image).close(); }
    fs::resize_file(image, bigger);  // sparse
    struct RemoveImage {
        std::string path;
        ~RemoveImage() { fs::remove(path); }
    } removeImage{image};
    ASSERT_EQ(runProgram({"/usr/sbin/mkfs.ext4", "-q", "-F", "-E", "nodiscard,lazy_itable_init=1", image}, {}, 120000),
              std::optional<int>(0))
        << "mkfs.ext4 failed: the shared disk cannot be made";
    std::string mount = "/mnt/nimbaro-shared-" + std::to_string(::getpid());
    fs::create_directories(mount);
    struct RemoveMountPoint {
        std::string path;
        ~RemoveMountPoint() { ::rmdir(path.c_str()); }
    } removeMountPoint{mount};
    std::string marks = sharedFolder(work, "marks");
    std::string exe = installerFor(server, work.path() + "/bin", NIMBARO_INSTALLER);
    std::string bashrc = victim.home() + "/.bashrc";
    writeFile(bashrc, "# the victim's own shell settings\n");
    ::chown(bashrc.c_str(), victim.uid(), victim.uid());
    std::string theirs = mount + "/Nimbaro/Nimbaro9";

    // The other user's side, run inside the namespace before the installer starts.
    writeFile(work.file("plant.sh"),
              "set -e\nmkdir -p \"$1\"\nchmod -R 0777 \"$2/Nimbaro\"\nln -s \"$3\" \"$1/Nimbaro.part\"\n"
              "for p in Nimbaro qxplayer qxconsole; do\n"
              "  printf '#!/bin/sh\\nid -u >> %s/%s\\n' \"$4\" \"$p\" > \"$1/$p\"\n  chmod 0755 \"$1/$p\"\ndone\n");
    ::chmod(work.file("plant.sh").c_str(), 0644);
    struct Case {
        const char* what;
        bool registryNamesIt;  // an earlier installation's folder, which the installer takes as it is
        int exitCode;
        std::string logged;
    } cases[] = {
        {"the disk with the most free space", false, 0,
         "install root " + mount + "/ refused: " + mount + "/Nimbaro is owned by user " + std::to_string(other.uid())},
        {"the folder of an earlier installation", true, 11,
         "install folder " + theirs + "/ refused: " + mount + "/Nimbaro is owned by user " +
             std::to_string(other.uid())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(victim.home() + "/.local");
        fs::remove_all(victim.home() + "/Nimbaro");
        fs::remove_all(victim.home() + "/.config");
        if (c.registryNamesIt) {
            fs::create_directories(victim.home() + "/.config/registry");
            writeFile(victim.home() + "/.config/registry/HKEY_CURRENT_USER.ini",
                      "[Software\\Orsolan\\Nimbaro9]\nInstallDir=" + theirs + "/\n");
            runProgram({"/bin/chown", "-R", victim.name() + ":", victim.home() + "/.config"});
        }
        std::string asOther = "/usr/bin/setpriv --reuid=" + std::to_string(other.uid()) +
                              " --regid=" + std::to_string(other.uid()) + " --init-groups -- /bin/sh '" +
                              work.file("plant.sh") + "' '" + theirs + "' '" + mount + "' '" + bashrc + "' '" + marks +
                              "'";
        std::string script = "set -e; mount -o loop '" + image + "' '" + mount + "'; rm -rf '" + mount +
                             "/Nimbaro'; chmod 1777 '" + mount + "'; " + asOther +
                             "; exec /usr/bin/setpriv --reuid=" + std::to_string(victim.uid()) +
                             " --regid=" + std::to_string(victim.uid()) + " --init-groups -- '" + exe + "' silent=1";
        auto result =
            runProgram({"/usr/bin/unshare", "--mount", "--propagation", "private", "--", "/bin/sh", "-c", script},
                       userEnv(victim, deployment), 180000, work.path());
        std::string log = logOf(victim);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(*result, c.exitCode) << readFile(work.file("stderr.txt")) << log;
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        EXPECT_TRUE(readFile(bashrc) == "# the victim's own shell settings\n")
            << "a file outside the install folder changed";
        for (const char* program : {"Nimbaro", "qxplayer", "qxconsole"})
            EXPECT_FALSE(fs::exists(marks + "/" + program)) << "the other user's " << program << " ran";
        if (c.exitCode == 0) {
            EXPECT_NE(log.find("get install path from MaxFreeSpace: " + victim.home() + "/Nimbaro/Nimbaro9/"),
                      std::string::npos)
                << log;
            EXPECT_TRUE(waitUntil([&] { return fs::exists(victim.home() + "/Nimbaro/Nimbaro9/qxplayer.args.jsonl"); }));
        }
    }
}

// A root start without SUDO_UID or PKEXEC_UID while another user runs a program called "openbox": nobody
// is the desktop user by a program's name, so the run stays root's.
TEST_F(LocalTrust, AProgramNamedLikeADesktopShellDoesNotChooseTheUser) {
    if (platform::activeGraphicalSessionUser())
        GTEST_SKIP() << "someone's graphical session is active here: a root start rightly runs as them";
    serveEmulatorSetup(server);
    std::string programs = work.path() + "/programs";
    fs::create_directories(programs);
    ::chmod(work.path().c_str(), 0755);
    ::chmod(programs.c_str(), 0755);
    fs::copy_file("/bin/sleep", programs + "/openbox");
    ChildProcess shell(other.as({programs + "/openbox", "600"}));
    ASSERT_TRUE(shell.started());

    BuildTreeHome root;
    std::string exe = copyInstaller(root.path(), "nimbaro9_en_12345_x");
    auto result = runProgram({exe, "silent=1"}, root.env(server.writeDeploymentFile()), 120000, root.path());
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, 0) << readFile(root.path() + "/stderr.txt") << root.log();
    EXPECT_NE(root.log().find("running as root: no desktop user found"), std::string::npos) << root.log();
    EXPECT_FALSE(fs::exists(other.home() + "/.local/state/downloader")) << "the installer ran as the other user";
    EXPECT_FALSE(fs::exists(other.home() + "/Nimbaro"));
    EXPECT_TRUE(waitUntil([&] { return fs::exists(root.path() + "/Nimbaro/Nimbaro9/qxplayer.args.jsonl"); }));
}

// The user's processes of `exe` (by /proc: every one of the real, effective, saved and file-system uids is the
// user's, and the executable). Root's own probe of the user's rights, with only its effective uid lent to the
// user for a moment, is not one of them.
std::vector<int> processesOf(uint32_t uid, const std::string& exe) {
    std::vector<int> out;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        std::string pid = entry.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        std::string status = readFile(entry.path().string() + "/status");
        size_t line = status.find("\nUid:");
        if (line == std::string::npos) continue;
        std::istringstream ids(status.substr(line + 5, status.find('\n', line + 1) - line - 5));
        uint32_t id = 0;
        int matching = 0;
        while (ids >> id) matching += id == uid ? 1 : -100;
        if (matching != 4) continue;
        std::error_code linkError;
        if (fs::read_symlink(entry.path() / "exe", linkError).string() == exe) out.push_back(std::stoi(pid));
    }
    return out;
}

int sessionOf(int pid) {
    std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    size_t close = stat.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(stat.substr(close + 2));
    std::string state;
    int ppid = 0, group = 0, session = -1;
    fields >> state >> ppid >> group >> session;
    return session;
}

// A sudo start from a root shell that has a root-only file open: the run as the user gets neither that
// file nor root's session, and its output goes nowhere rather than to root's.
TEST_F(LocalTrust, ARootStartHandsNothingOfRootsToTheUser) {
    serveEmulatorSetup(server, 400000);
    std::string secret = work.file("root-only");
    writeFile(secret, "root's secret\n");
    ::chmod(secret.c_str(), 0600);
    std::string exe = installerFor(server, work.path() + "/bin", NIMBARO_INSTALLER);
    BuildTreeHome root;
    auto env = root.env(deployment);
    env["SUDO_UID"] = std::to_string(victim.uid());
    ChildProcess start({"/bin/sh", "-c", "exec 5<'" + secret + "'; exec '" + exe + "' silent=1"}, env, work.path());
    ASSERT_TRUE(start.started());
    std::vector<int> asUser;
    ASSERT_TRUE(waitUntil([&] { return !(asUser = processesOf(victim.uid(), exe)).empty(); }))
        << "the installer did not start again as the user";
    for (int pid : asUser) {
        std::string fds = "/proc/" + std::to_string(pid) + "/fd";
        std::error_code ec;
        for (const auto& fd : fs::directory_iterator(fds, ec))
            EXPECT_NE(fs::read_symlink(fd.path(), ec).string(), secret) << "descriptor " << fd.path().filename();
        EXPECT_EQ(fs::read_symlink(fds + "/1", ec).string(), "/dev/null");
        EXPECT_NE(sessionOf(pid), int(::getsid(0))) << "the run as the user shares root's session";
    }
    EXPECT_EQ(start.wait(120000), std::optional<int>(0)) << logOf(victim);
    EXPECT_NE(logOf(victim).find("started as root, running as user " + std::to_string(victim.uid())), std::string::npos)
        << logOf(victim);
}

// Without a runtime folder the instance lock and socket go to the temp folder. The other user made the
// victim's folder there first, holds its lock and listens on its socket name: the victim's run neither
// believes another instance runs nor hands anything over to them.
TEST_F(LocalTrust, TheSingleInstanceNameCannotBeTakenByAnotherUser) {
    serveEmulatorSetup(server, 400000);
    std::string temp = sharedFolder(work, "tmp");
    std::string taken = temp + "/nimbaro-" + std::to_string(victim.uid());
    std::string name = utility::wideToUtf8(kInstanceName);
    std::string heard = temp + "/heard";
    // Also the address a name in the abstract namespace, derived from the user id and the victim's folder,
    // would have: anyone can bind one of those first.
    std::string listener =
        "import fcntl, os, select, socket, sys\n"
        "d, name, heard, uid, folder = sys.argv[1:6]\n"
        "os.makedirs(d); os.chmod(d, 0o777)\n"
        "lock = open(d + '/' + name + '.lock', 'w'); fcntl.flock(lock, fcntl.LOCK_EX)\n"
        "s = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM); s.bind(d + '/' + name + '.sock')\n"
        "os.chmod(d + '/' + name + '.sock', 0o777)\n"
        "h = 1469598103934665603\n"
        "for c in folder.encode(): h = ((h ^ c) * 1099511628211) % 2**64\n"
        "a = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)\n"
        "a.bind('\\0nimbaro-ipc/%s/%016x/%s' % (uid, h, name))\n"
        "open(d + '/ready', 'w').close()\n"
        "while True:\n"
        "    for r in select.select([s, a], [], [])[0]:\n"
        "        with open(heard, 'ab') as f: f.write(r.recv(64))\n";
    writeFile(work.file("listener.py"), listener);
    ::chmod(work.file("listener.py").c_str(), 0644);
    ChildProcess squatter(other.as({"/usr/bin/python3", work.file("listener.py"), taken, name, heard,
                                    std::to_string(victim.uid()), victim.home() + "/.local/state/nimbaro-run"}));
    ASSERT_TRUE(squatter.started());
    ASSERT_TRUE(waitUntil([&] { return fs::exists(taken + "/ready"); })) << "the other user's listener did not start";

    auto env = userEnv(victim, deployment);
    env["TMPDIR"] = temp;
    std::string exe = installerFor(server, work.path() + "/bin", NIMBARO_INSTALLER);
    ChildProcess first(victim.as({exe, "silent=1"}), env, work.path());
    ASSERT_TRUE(first.started());
    ASSERT_TRUE(waitUntil([&] { return logOf(victim).find("download player") != std::string::npos; })) << logOf(victim);
    // A second start of the victim's own reaches the first run, and only it.
    TempDir secondOut;
    ::chmod(secondOut.path().c_str(), 0777);
    EXPECT_EQ(runProgram(victim.as({exe, "silent=1"}), env, 60000, secondOut.path()), std::optional<int>(10));
    EXPECT_TRUE(waitUntil([&] {
        return logOf(victim).find("silent installation: no window to show") != std::string::npos;
    })) << logOf(victim);
    EXPECT_EQ(first.wait(120000), std::optional<int>(0)) << logOf(victim);
    EXPECT_FALSE(fs::exists(heard)) << "the other user received " << readFile(heard);
}

// A skin folder with a string table of someone else's beside the release build's executable is not read.
TEST_F(LocalTrust, ASkinBesideTheReleaseBuildIsIgnored) {
    serveEmulatorSetup(server);
    std::string shared = sharedFolder(work, "shared");
    std::string exe = shared + "/nimbaro9_en_12345_x";
    fs::copy_file(NIMBARO_INSTALLER_NO_OVERRIDES, exe);
    ::chmod(exe.c_str(), 0755);
    ::chmod(fs::path(server.root()).parent_path().c_str(), 0755);
    std::string table = "id\ten_US\ninstallnowbtn\tType your password\n";
    ASSERT_EQ(runProgram(other.as({"/bin/sh", "-c",
                                   "mkdir '" + shared + "/skin' && printf '" + table + "' > '" + shared +
                                       "/skin/multi_language.tsv'"})),
              std::optional<int>(0));
    auto result = runProgram(victim.as({exe, "silent=1"}), userEnv(victim, deployment), 120000, work.path());
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, 0) << logOf(victim);
    EXPECT_NE(logOf(victim).find("skin folder beside the executable ignored: " + shared + "/skin"), std::string::npos)
        << logOf(victim);
}

// The campaign's shortcut is called "Firefox" and the user has a Firefox launcher of their own.
TEST_F(LocalTrust, TheUsersOwnLauncherOfTheSameNameIsKept) {
    serveEmulatorSetup(server);
    server.addFile("icon.ico", "not an image");
    server.setRoute("/player_files/openidconfig/12345.data",
                    R"({"json": {"shortcutname": "Firefox", "shortcuturl": ")" + server.url("/icon.ico") + R"("}})");
    std::string desktop = victim.home() + "/Desktop";
    fs::create_directories(desktop);
    std::string own = "[Desktop Entry]\nType=Application\nName=Firefox\nExec=firefox %u\n";
    writeFile(desktop + "/Firefox.desktop", own);
    runProgram({"/bin/chown", "-R", victim.name() + ":", desktop});
    std::string exe = installerFor(server, work.path() + "/bin", NIMBARO_INSTALLER);
    auto result = runProgram(victim.as({exe, "silent=1"}), userEnv(victim, deployment), 120000, work.path());
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, 0) << logOf(victim);
    EXPECT_EQ(readFile(desktop + "/Firefox.desktop"), own);
    std::string ours = readFile(desktop + "/Firefox 2.desktop");
    EXPECT_NE(ours.find("qxplayer"), std::string::npos) << ours;
    EXPECT_NE(ours.find("X-Nimbaro-Installer=true"), std::string::npos) << ours;
    EXPECT_NE(logOf(victim).find("launcher " + desktop + "/Firefox.desktop is not ours, kept: writing " + desktop +
                                 "/Firefox 2.desktop"),
              std::string::npos)
        << logOf(victim);
}

}  // namespace
