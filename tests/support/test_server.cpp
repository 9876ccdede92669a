/*
 * Runs the Python test server and proxy as child processes and talks to them through files and
 * HTTP. The constructors poll stdout.txt in their temp folder until a port is printed, or until
 * the child exits or 30 s pass. In both cases ok() reports whether a port was seen. Routes change
 * at run time through POSTs to /__control, and requests() rereads the JSON-lines request log on
 * each call. The deployment-file helpers write ini files for NIMBARO_DEPLOYMENT that point the
 * hosts at the server and name the CA to trust.
 */
#include "support/test_server.h"

#include <curl/curl.h>
#include <netinet/in.h>
#include <rapidjson/document.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <thread>

#include "utility/strings.h"

namespace testing_support {

namespace {

std::string decodeBase64(const std::string& text) {
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    unsigned value = 0;
    int bits = 0;
    for (char c : text) {
        size_t at = alphabet.find(c);
        if (at == std::string::npos) continue;
        // Characters outside the alphabet, such as "=" padding or newlines, were skipped above.
        // Every full 8 bits yield a byte: "QQ==" gives value 1040 with 12 bits, so one byte (1040
        // >> 4) & 0xFF = 65 is written and 4 bits are left over.
        value = (value << 6) | unsigned(at);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += char((value >> bits) & 0xFF);
        }
    }
    return out;
}

// Sinks the control response body; returning the full size tells curl that all of it was taken.
size_t discard(char*, size_t size, size_t count, void*) { return size * count; }

// Connections to the loopback server must not go through a system or environment proxy. Existing
// no_proxy entries are kept, and the local ones are appended.
void directConnections() {
    setenv("GIO_USE_PROXY_RESOLVER", "dummy", 1);
    for (const char* name : {"no_proxy", "NO_PROXY"}) {
        std::string value = "127.0.0.1,localhost";
        if (const char* old = std::getenv(name); old && *old) value = std::string(old) + "," + value;
        setenv(name, value.c_str(), 1);
    }
}

}  // namespace

std::string RecordedRequest::header(const std::string& name) const {
    for (const auto& [k, v] : headers) {
        if (utility::equalsNoCase(k, name)) return v;
    }
    return {};
}

TestServer::TestServer(const std::string& configJson)
    : plain_(configJson.find("\"plain\": true") != std::string::npos) {
    directConnections();
    std::filesystem::create_directories(root());
    writeFile(dir_.file("config.json"), configJson);
    child_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{NIMBARO_PYTHON, NIMBARO_SOURCE_DIR "/tools/test_server/server.py", "--root", root(),
                                 "--workdir", dir_.path(), "--log", dir_.file("requests.jsonl"), "--config",
                                 dir_.file("config.json")},
        std::map<std::string, std::optional<std::string>>{}, dir_.path());
    // If the child never started, port_ stays 0 and ok() is false.
    if (!child_->started()) return;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        std::istringstream out(readFile(dir_.file("stdout.txt")));
        std::string line;
        int port = 0;
        std::string ca;
        while (std::getline(out, line)) {
            // The whole file is rescanned each round, and the last PORT and CA lines win. The
            // constructor returns only once both have been seen.
            if (line.rfind("PORT ", 0) == 0) port = std::atoi(line.c_str() + 5);
            if (line.rfind("CA ", 0) == 0) ca = line.substr(3);
        }
        if (port > 0 && !ca.empty()) {
            port_ = port;
            caFile_ = ca;
            return;
        }
        // wait(0) only polls: true means the child has already exited, and the constructor gives
        // up at once instead of waiting out the 30 s.
        if (child_->wait(0)) return;  // the server died; stderr.txt in the folder says why
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

TestServer::~TestServer() { stop(); }

void TestServer::stop() {
    if (child_) {
        child_->signal(SIGTERM);
        // A server that ignores SIGTERM for 5 s is killed. Resetting child_ makes a second stop(),
        // such as the destructor's, do nothing.
        if (!child_->wait(5000)) child_->signal(SIGKILL);
        child_.reset();
    }
}

std::string TestServer::baseUrl() const {
    return (plain_ ? "http://127.0.0.1:" : "https://127.0.0.1:") + std::to_string(port_);
}

void TestServer::addFile(const std::string& name, const std::string& bytes) const {
    // A leading "/" names the served path, never a place outside the root.
    std::filesystem::path p = std::filesystem::path(root()) / std::filesystem::path(name).relative_path();
    std::filesystem::create_directories(p.parent_path());
    writeFile(p.string(), bytes);
}

bool TestServer::control(const std::string& json) const {
    CURL* curl = curl_easy_init();
    if (!curl) return false;
    std::string address = url("/__control");
    curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
    curl_easy_setopt(curl, CURLOPT_CAINFO, caFile_.c_str());
    // The server's own CA is trusted and proxies are bypassed regardless of the environment.
    // FAILONERROR turns an HTTP error status into a false result.
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, json.c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, long(json.size()));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
    // NOSIGNAL stops curl from using signals for its timeout, which matters when the helper runs
    // beside other threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    bool ok = curl_easy_perform(curl) == CURLE_OK;
    curl_easy_cleanup(curl);
    return ok;
}

bool TestServer::setRoute(const std::string& path, const std::string& routeJson) const {
    std::string key;
    for (char c : path) {
        // Quotes and backslashes in the path are escaped so it stays one JSON object key; "/a\"b"
        // becomes "/a\\\"b".
        if (c == '"' || c == '\\') key += '\\';
        key += c;
    }
    return control("{\"routes\": {\"" + key + "\": " + routeJson + "}}");
}

bool TestServer::clearRoutes() const { return control(R"({"clear": true})"); }

std::vector<RecordedRequest> TestServer::requests() const {
    std::vector<RecordedRequest> out;
    std::istringstream log(readFile(dir_.file("requests.jsonl")));
    std::string line;
    while (std::getline(log, line)) {
        rapidjson::Document d;
        d.Parse(line.c_str());
        // A half-written final line fails to parse and is skipped; the next call reads it once it
        // is complete.
        if (d.HasParseError() || !d.IsObject()) continue;  // a line still being written
        RecordedRequest r;
        auto text = [&](const char* name) {
            return d.HasMember(name) && d[name].IsString() ? std::string(d[name].GetString(), d[name].GetStringLength())
                                                           : std::string();
        };
        r.method = text("method");
        r.path = text("path");
        r.query = text("query");
        // body_b64, when present, wins over body, so non-text bytes come back raw.
        r.body = d.HasMember("body_b64") ? decodeBase64(text("body_b64")) : text("body");
        if (d.HasMember("headers") && d["headers"].IsArray()) {
            for (const auto& h : d["headers"].GetArray()) {
                if (h.IsArray() && h.Size() == 2 && h[0].IsString() && h[1].IsString())
                    r.headers.emplace_back(h[0].GetString(), h[1].GetString());
            }
        }
        out.push_back(std::move(r));
    }
    return out;
}

std::string TestServer::writeDeploymentFile() const {
    std::string path = dir_.file("deployment.ini");
    // The file ends with a newline, so withTrustKeys can append a section straight after it.
    writeFile(path, "[hosts]\nresource = " + baseUrl() + "\ncdn = " + baseUrl() + "\nanalytics = " + baseUrl() +
                        "\n[tls]\nca_file = " + caFile_ + "\n");
    return path;
}

std::string TestServer::writeDeploymentFile(const std::string& documentsHost,
                                            const std::vector<std::string>& trustedCaFiles) const {
    std::string bundle;
    // The PEM files are joined with a newline between them into one bundle, so a file without a
    // final newline cannot merge with the next one.
    for (const std::string& file : trustedCaFiles) bundle += readFile(file) + "\n";
    std::string caPath = dir_.file("trusted-ca.pem");
    writeFile(caPath, bundle);
    std::string path = dir_.file("deployment-documents.ini");
    writeFile(path, "[hosts]\nresource = " + documentsHost + "\ncdn = " + documentsHost + "\nanalytics = " + baseUrl() +
                        "\n[tls]\nca_file = " + caPath + "\n");
    return path;
}

std::string testSigningPublicKey(int n) {
    // Trailing newlines and spaces are trimmed so the key fits on a single "keys =" line.
    std::string key = readFile(NIMBARO_SOURCE_DIR "/tools/test_server/test-signing-key-" + std::to_string(n) + ".pub");
    while (!key.empty() && (key.back() == '\n' || key.back() == ' ')) key.pop_back();
    return key;
}

std::string testSigningConfig(int signer) {
    const std::string keys = NIMBARO_SOURCE_DIR "/tools/test_server/test-signing-key-";
    // The result has no braces, so it can be spliced into a TestServer config: with signer 2 it
    // ends in "sign_with": "2".
    return R"("signing_keys": {"1": ")" + keys + R"(1.pem", "2": ")" + keys + R"(2.pem"}, "sign_with": ")" +
           std::to_string(signer) + "\"";
}

std::string withTrustKeys(const std::string& deploymentFile, const std::string& keys) {
    // The new section is appended to the existing text, so the [hosts] and [tls] sections stay as
    // they were.
    writeFile(deploymentFile, readFile(deploymentFile) + "[trust]\nkeys = " + keys + "\n");
    return deploymentFile;
}

TestProxy::TestProxy(bool requireCredentials) {
    std::vector<std::string> argv{NIMBARO_PYTHON, NIMBARO_SOURCE_DIR "/tools/test_server/proxy.py", "--log",
                                  dir_.file("requests.jsonl")};
    if (requireCredentials) argv.push_back("--require-auth");
    child_ = std::make_unique<ChildProcess>(argv, std::map<std::string, std::optional<std::string>>{}, dir_.path());
    if (!child_->started()) return;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        std::string out = readFile(dir_.file("stdout.txt"));
        // A newline after "PORT " means the number has been fully written before atoi reads it.
        if (out.rfind("PORT ", 0) == 0 && out.find('\n') != std::string::npos) {
            port_ = std::atoi(out.c_str() + 5);
            return;
        }
        if (child_->wait(0)) return;  // stderr.txt in the folder says why
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

TestProxy::~TestProxy() {
    if (child_) {
        child_->signal(SIGTERM);
        if (!child_->wait(5000)) child_->signal(SIGKILL);
    }
}

std::vector<std::string> TestProxy::connectTargets() const {
    std::vector<std::string> out;
    std::istringstream log(readFile(dir_.file("requests.jsonl")));
    std::string line;
    while (std::getline(log, line)) {
        rapidjson::Document d;
        d.Parse(line.c_str());
        // Only CONNECT entries count; plain proxied requests in the same log are skipped.
        if (d.HasParseError() || !d.IsObject() || !d.HasMember("method") || !d.HasMember("target")) continue;
        if (std::string(d["method"].GetString()) == "CONNECT") out.emplace_back(d["target"].GetString());
    }
    return out;
}

int closedLocalPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port is left at 0, so bind gets an ephemeral port from the kernel, and getsockname reads
    // back which one.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    // Closing without listen() leaves a port that refuses connections. Another process may still
    // take it later, and 0 means no port was found.
    close(fd);
    return port;
}

std::string jsonQuoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string patternBytes(size_t size) {
    std::string out(size, '\0');
    // Xorshift32 steps from a fixed seed, keeping the low byte of each: the same size always gives
    // the same bytes, and a shorter result is a prefix of a longer one.
    uint32_t x = 2463534242u;
    for (size_t i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        out[i] = char(x & 0xFF);
    }
    return out;
}

}  // namespace testing_support
