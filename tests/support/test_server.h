#pragma once
// The local HTTPS test server (tools/test_server/server.py) as a child process of the test.
//
//   TestServer server;                                   // starts it; ASSERT_TRUE(server.ok())
//   server.addFile("setup.bin", bytes);                  // served at /setup.bin
//   server.setRoute("/cfg", R"({"json": {"a": 1}})");    // canned document
//   server.setRoute("/big", R"({"file": "setup.bin", "stall_after": 1000})");
//   ScopedEnv deployment("NIMBARO_DEPLOYMENT", server.writeDeploymentFile());
//   ... run the code under test against server.url("/cfg") ...
//   for (auto& r : server.requests()) ...
//
// Route switches (JSON, see server.py): sign_with, tamper (with testSigningConfig), status, body, body_b64, json, file,
// content_type, headers, no_content_length, location (one redirect there), redirect (n hops), redirect_loop,
// redirect_status, rate (bytes/s), stall_after, truncate_after, fail_first, fail_status, etag, last_modified, ranges,
// stall_at (a fraction of the file), size with prefix and fill (a generated body), delay (seconds before each answer).
//
// The constructor also makes the process connect directly (GIO_USE_PROXY_RESOLVER=dummy, no_proxy for
// 127.0.0.1 and localhost) and never restores that. Use the object from one thread; requests() may be
// called while other threads transfer.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/child_process.h"
#include "support/test_env.h"

namespace testing_support {

struct RecordedRequest {
    std::string method;
    std::string path;
    std::string query;
    std::vector<std::pair<std::string, std::string>> headers;  // in arrival order
    std::string body;                                          // raw bytes

    // Value of the first header of that name (ASCII letter case ignored), or "".
    std::string header(const std::string& name) const;
};

class TestServer {
public:
    // `configJson`: {"routes": {...}, "cert_hosts": [...]} given to the server at start; with "plain": true
    // (written so) it serves plain http.
    explicit TestServer(const std::string& configJson = "{}");
    ~TestServer();  // stops the server and removes its folder
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    // Whether the server started and printed its port (within 30 s).
    bool ok() const { return port_ > 0; }
    int port() const { return port_; }
    // Absolute path of the CA certificate (PEM) that signed the server's certificate.
    const std::string& caFile() const { return caFile_; }
    // "https://127.0.0.1:<port>" ("http://" for a plain server)
    std::string baseUrl() const;
    std::string url(const std::string& path) const { return baseUrl() + path; }
    // The folder whose files are served.
    std::string root() const { return dir_.path() + "/root"; }
    void addFile(const std::string& name, const std::string& bytes) const;

    // Sets the switches of one path (a JSON object; "null" removes the route); counters of fail_first
    // restart. True when the server took it.
    bool setRoute(const std::string& path, const std::string& routeJson) const;
    bool clearRoutes() const;

    // Every request recorded so far (control requests excluded), oldest first.
    std::vector<RecordedRequest> requests() const;

    // Writes a deployment settings file that points every host at this server and trusts its CA, and
    // returns its path (for NIMBARO_DEPLOYMENT).
    std::string writeDeploymentFile() const;
    // The same with the resource and cdn hosts at `documentsHost` ("https://host:port"); analytics stays on
    // this server, and only the CA certificates in `trustedCaFiles` are trusted (give caFile() for events).
    std::string writeDeploymentFile(const std::string& documentsHost,
                                    const std::vector<std::string>& trustedCaFiles) const;

    // Ends the server process; its port then refuses connections. The recorded requests stay readable.
    void stop();

private:
    bool control(const std::string& json) const;

    TempDir dir_;
    std::unique_ptr<ChildProcess> child_;
    bool plain_ = false;
    int port_ = 0;
    std::string caFile_;
};

// The local CONNECT proxy (tools/test_server/proxy.py) as a child process of the test. It tunnels every
// CONNECT to 127.0.0.1 at the asked port, whatever host it names, so a server reached under a name only
// the proxy "resolves" ({"cert_hosts": ["installer.test"]}) proves the proxy was used.
//
//   TestProxy proxy;                 // or TestProxy proxy(true): answers 407 to everything
//   ScopedEnv env("https_proxy", proxy.url());
//   ... proxy.connectTargets() == {"installer.test:<port>"}
class TestProxy {
public:
    explicit TestProxy(bool requireCredentials = false);
    ~TestProxy();
    TestProxy(const TestProxy&) = delete;
    TestProxy& operator=(const TestProxy&) = delete;

    bool ok() const { return port_ > 0; }
    // "http://127.0.0.1:<port>"
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // The "host:port" of every CONNECT so far, oldest first.
    std::vector<std::string> connectTargets() const;

private:
    TempDir dir_;
    std::unique_ptr<ChildProcess> child_;
    int port_ = 0;
};

// The test signing key pairs (tools/test_server/test-signing-key-<n>.pem and .pub, n = 1 or 2), for the
// tests and the demo only. The public key as the deployment file's "[trust] keys" takes it (base64).
std::string testSigningPublicKey(int n);
// Config members for TestServer (inside its braces) that make it sign every document with key `signer`
// and know both test keys (a route's "sign_with": "2" or null picks another or none).
std::string testSigningConfig(int signer = 1);
// `deploymentFile` with "[trust] keys = <keys, comma-separated>" appended; returns its path.
std::string withTrustKeys(const std::string& deploymentFile, const std::string& keys);

// Deterministic bytes for downloads of a known content.
std::string patternBytes(size_t size);

// A port on 127.0.0.1 that nothing listens on: it was free a moment ago (a test that wants a refused
// connection; nothing in the tests binds fixed ports).
int closedLocalPort();

// `text` as a JSON string, quotes included (for route switches built around a document).
std::string jsonQuoted(const std::string& text);

}  // namespace testing_support
