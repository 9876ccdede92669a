#pragma once
// Helpers of the black-box tests: the installer binary copied under a tagged name into a home folder of its
// own, run against the local test server, and what that server received.
#include <rapidjson/document.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.h"
#include "support/test_env.h"
#include "support/test_server.h"

namespace testing_support {

inline bool waitUntil(const std::function<bool()>& done, int timeoutMs = 20000) {
    for (int waited = 0; waited < timeoutMs; waited += 20) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return done();
}

// (name, label, query) of every analytics event the server received.
struct Event {
    std::string name, label, query;
};
inline std::vector<Event> eventsOf(const TestServer& server) {
    std::vector<Event> out;
    for (const auto& r : server.requests()) {
        if (r.path != "/mp/collect") continue;
        rapidjson::Document doc;
        doc.Parse(r.body.c_str());
        if (!doc.IsObject() || !doc.HasMember("events")) continue;
        const auto& e = doc["events"][0];
        out.push_back({e["name"].GetString(), e["params"]["event_label"].GetString(), r.query});
    }
    return out;
}

inline size_t countEvents(const TestServer& server, const std::string& name) {
    size_t n = 0;
    for (const auto& e : eventsOf(server)) n += e.name == name;
    return n;
}

// A home folder on the build tree's disk: install roots leave out RAM file systems, and /tmp may be one.
class BuildTreeHome {
public:
    BuildTreeHome() {
        std::filesystem::create_directories(std::string(NIMBARO_BINARY_DIR) + "/test-homes");
        std::string tmpl = std::string(NIMBARO_BINARY_DIR) + "/test-homes/home-XXXXXX";
        path_ = mkdtemp(tmpl.data()) ? tmpl : std::string();
        for (auto sub : {"/.config", "/.local/state", "/run"}) std::filesystem::create_directories(path_ + sub);
        std::filesystem::permissions(path_ + "/run", std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace);
    }
    ~BuildTreeHome() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }
    std::map<std::string, std::optional<std::string>> env(const std::string& deployment) const {
        return {{"HOME", path_},
                {"XDG_CONFIG_HOME", path_ + "/.config"},
                {"XDG_STATE_HOME", path_ + "/.local/state"},
                {"XDG_DATA_HOME", std::nullopt},
                {"XDG_RUNTIME_DIR", path_ + "/run"},
                {"NIMBARO_DEPLOYMENT", deployment},
                {"GIO_USE_PROXY_RESOLVER", "dummy"},
                {"no_proxy", "127.0.0.1,localhost"},
                {"http_proxy", std::nullopt},
                {"https_proxy", std::nullopt},
                // Tests run with sudo must not make the installer run again as the developer.
                {"SUDO_UID", std::nullopt},
                {"PKEXEC_UID", std::nullopt}};
    }
    std::string log() const { return readFile(path_ + "/.local/state/downloader/downloader.log"); }

private:
    std::string path_;
};

// A throw-away user with a home of their own, removed with it (useradd and userdel; root only). `tag`
// tells apart several of one test process.
class ThrowAwayUser {
public:
    explicit ThrowAwayUser(const std::string& tag = "") {
        name_ = "nimbt" + tag + std::to_string(::getpid());
        if (runProgram({"/usr/sbin/useradd", "-m", "-d", "/home/" + name_, "-s", "/bin/sh", name_}) !=
            std::optional<int>(0))
            return;
        struct stat st {};
        if (::stat(("/home/" + name_).c_str(), &st) == 0) {
            uid_ = st.st_uid;
            gid_ = st.st_gid;
        }
    }
    ~ThrowAwayUser() {
        if (uid_) runProgram({"/usr/sbin/userdel", "-r", "-f", name_});
    }
    ThrowAwayUser(const ThrowAwayUser&) = delete;
    ThrowAwayUser& operator=(const ThrowAwayUser&) = delete;
    uint32_t uid() const { return uid_; }
    const std::string& name() const { return name_; }
    std::string home() const { return "/home/" + name_; }
    // `argv` run as this user with the environment given (setpriv keeps it).
    std::vector<std::string> as(std::vector<std::string> argv) const {
        std::vector<std::string> out = {"/usr/bin/setpriv", "--reuid=" + std::to_string(uid_),
                                        "--regid=" + std::to_string(gid_), "--init-groups", "--"};
        out.insert(out.end(), argv.begin(), argv.end());
        return out;
    }

private:
    std::string name_;
    uint32_t uid_ = 0;
    uint32_t gid_ = 0;
};

inline std::string copyInstaller(const std::string& folder, const std::string& name) {
    std::string path = folder + "/" + name;
    std::filesystem::copy_file(NIMBARO_INSTALLER, path, std::filesystem::copy_options::overwrite_existing);
    return path;
}

}  // namespace testing_support
