// Signed configuration documents, checked on the installer as a user runs it (silent runs against the local
// server, which signs what it serves with the test keys).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "installer_run.h"
#include "support/test_env.h"
#include "support/test_server.h"
#include "utility/sha256.h"

using namespace testing_support;

namespace {

const std::string kVariantPath = "/player_files/en/tavrel";
const std::string kOpenIdPath = "/player_files/openidconfig/12345.data";
const std::string kDefaultInstallerPath = "/download/package/Nimbaro9.0.exe";

struct SignedServer {
    TestServer server{"{" + testSigningConfig(1) + "}"};
    std::string emulator = readFile(NIMBARO_FAKE_EMULATOR);
    SignedServer() {
        server.addFile("emulator-setup", emulator);
        server.addFile("game.apk", "APK BYTES");
    }
    std::string sha256() const { return R"(, "sha256": ")" + utility::sha256Hex(emulator) + "\""; }
    // The variant document for this installer: `entry` is added to the variant's member (beside "ver" and
    // "url"), `root` to the document's root, `route` to the route (its signing switches).
    void variant(const std::string& entry, const std::string& root = "", const std::string& route = "") const {
        server.setRoute(kVariantPath, R"({"json": {)" + root + R"("kvr9": {"ver": "9.0.1", "url": )" +
                                          jsonQuoted(server.url("/emulator-setup")) + entry + "}}" + route + "}");
    }
    // The open-id document with one game package; `entry` is added to the package's record.
    void openId(const std::string& entry, const std::string& route = "") const {
        server.setRoute(kOpenIdPath, R"({"json": {"title": "Signed Title", "result": [{"app_download_url": )" +
                                         jsonQuoted(server.url("/game.apk")) + entry +
                                         R"(, "app_package_name": "com.example.game", "gamename": "Game"}]})" + route +
                                         "}");
    }
};

struct SilentRun {
    int exitCode = -1;
    std::string log;
    bool installerRan = false;
    bool gameInstalled = false;
    std::string settings;  // data.ini
};

SilentRun silentRun(const TestServer& server, const std::string& keys) {
    BuildTreeHome home;
    std::string exe = copyInstaller(home.path(), "nimbaro9_en_12345_x");
    std::string deployment = server.writeDeploymentFile();
    if (!keys.empty()) withTrustKeys(deployment, keys);
    SilentRun run;
    run.exitCode = runProgram({exe, "silent=1"}, home.env(deployment), 120000, home.path()).value_or(-1);
    run.log = home.log();
    std::string folder = home.path() + "/Nimbaro/Nimbaro9/";
    run.installerRan = std::filesystem::exists(folder + "installer.args.jsonl");
    run.gameInstalled = readFile(folder + "qxconsole.args.jsonl").find("Game.apk") != std::string::npos;
    run.settings = readFile(folder + "data/data.ini");
    return run;
}

size_t requestsFor(const TestServer& server, const std::string& path) {
    size_t n = 0;
    for (const auto& r : server.requests()) n += r.path == path;
    return n;
}

// Each faulty document would install if it were taken: only the signature check stops it, and then the
// installer goes the way of a variant document that could not be fetched (both clients, both events, the
// default address, which serves nothing here).
TEST(SignedDocuments, ValidSignaturesInstallAndEachFaultIsAFailedFetch) {
    const std::string key1 = testSigningPublicKey(1), key2 = testSigningPublicKey(2);
    const std::string sha = "SHA";  // stands for the installer's right sha256
    struct Case {
        const char* name;
        std::string keys;
        std::string entry;    // of the variant's member
        std::string root;     // of the document's root
        std::string route;    // signing switches of the variant document
        const char* refusal;  // nullptr for a run that installs
    } cases[] = {
        {"valid signature", key1, sha, "", "", nullptr},
        {"not_after still ahead", key1, sha, R"("not_after": "2999-01-31T00:00:00Z", )", "", nullptr},
        {"two keys, signed by the first", key1 + "," + key2, sha, "", "", nullptr},
        {"two keys, signed by the second", key1 + ", " + key2, sha, "", R"(, "sign_with": "2")", nullptr},
        {"one byte changed after signing", key1, sha, "", R"(, "tamper": ["9.0.1", "9.0.2"])", "signature invalid"},
        {"no signature", key1, sha, "", R"(, "sign_with": null)", "signature missing"},
        {"signed by another key", key1, sha, "", R"(, "sign_with": "2")", "signature invalid"},
        {"not_after has passed", key1, sha, R"("not_after": "2020-01-31T00:00:00Z", )", "", "document expired"},
        {"not_after unreadable", key1, sha, R"("not_after": "31/01/2999", )", "", "not_after unreadable"},
        {"no sha256 for the installer", key1, "", "", "", "no sha256 for the installer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SignedServer s;
        ASSERT_TRUE(s.server.ok());
        s.variant(c.entry == sha ? s.sha256() : c.entry, c.root, c.route);
        SilentRun run = silentRun(s.server, c.keys);
        EXPECT_EQ(run.log.find("not signature-checked"), std::string::npos);
        if (!c.refusal) {
            EXPECT_EQ(run.exitCode, 0) << run.log;
            EXPECT_TRUE(run.installerRan);
            EXPECT_EQ(run.log.find("configuration document refused"), std::string::npos) << run.log;
            continue;
        }
        EXPECT_EQ(run.exitCode, 11) << run.log;
        EXPECT_FALSE(run.installerRan);
        EXPECT_NE(run.log.find("configuration document refused, " + std::string(c.refusal) + ": " +
                               s.server.url(kVariantPath)),
                  std::string::npos)
            << run.log;
        EXPECT_NE(run.log.find("error 2"), std::string::npos) << run.log;
        EXPECT_EQ(countEvents(s.server, "getPlayerUrl_error"), 2u);
        EXPECT_EQ(countEvents(s.server, "download_defaultUrl"), 1u);
        EXPECT_EQ(requestsFor(s.server, kVariantPath + ".sig"), 2u) << "each client fetches its own signature";
    }
}

// An installer from the default address runs only with the signed variant document's hash: it waits for a
// late document and is checked against it; with no signed document it never runs.
TEST(SignedDocuments, AnInstallerFromTheDefaultAddressRunsOnlyWithTheSignedHash) {
    struct Case {
        const char* name;
        std::string route;  // of the variant document, which names another address
        bool wrongHash;
        int exitCode;
        const char* logLine;
    } cases[] = {
        {"signed document arrives after the download started", R"(, "delay": 10)", false, 0,
         "its sha256 is checked before the installer runs"},
        {"late signed document with another hash", R"(, "delay": 10)", true, 12, "installer not run: its SHA256 does not match"},
        {"no signed document", R"(, "sign_with": null)", false, 12, "installer refused: no sha256 from a signed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SignedServer s;
        ASSERT_TRUE(s.server.ok());
        s.server.addFile(kDefaultInstallerPath.substr(1), s.emulator);
        std::string hash = c.wrongHash ? R"(, "sha256": ")" + std::string(64, '0') + "\"" : s.sha256();
        s.server.setRoute(kVariantPath, R"({"json": {"kvr9": {"url": )" + jsonQuoted(s.server.url("/elsewhere")) +
                                            hash + "}}" + c.route + "}");
        SilentRun run = silentRun(s.server, testSigningPublicKey(1));
        EXPECT_EQ(run.exitCode, c.exitCode) << run.log;
        EXPECT_EQ(run.installerRan, c.exitCode == 0);
        EXPECT_EQ(countEvents(s.server, "download_defaultUrl"), 1u);
        EXPECT_EQ(requestsFor(s.server, kDefaultInstallerPath), 1u);
        EXPECT_NE(run.log.find(c.logLine), std::string::npos) << run.log;
    }
}

// The open-id document is signed too; a signed one vouches for a game package only through its sha256.
TEST(SignedDocuments, TheOpenIdDocumentAndItsGamePackagesNeedTheSignatureAndTheHash) {
    struct Case {
        const char* name;
        bool packageHash;
        std::string route;
        bool game;
        bool title;
        const char* logLine;
    } cases[] = {
        {"signed, the package with its sha256", true, "", true, true, ""},
        {"signed, the package without sha256", false, "", false, true,
         "game package refused: the signed document gives no sha256"},
        {"changed after signing", true, R"(, "tamper": ["Signed Title", "Signed Titlf"])", false, false,
         "configuration document refused, signature invalid: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SignedServer s;
        ASSERT_TRUE(s.server.ok());
        s.variant(s.sha256());
        s.openId(c.packageHash ? R"(, "sha256": ")" + utility::sha256Hex("APK BYTES") + "\"" : "", c.route);
        SilentRun run = silentRun(s.server, testSigningPublicKey(1));
        EXPECT_EQ(run.exitCode, 0) << run.log;
        EXPECT_TRUE(run.installerRan);
        EXPECT_EQ(run.gameInstalled, c.game);
        EXPECT_EQ(run.settings.find("Signed Title") != std::string::npos, c.title) << run.settings;
        EXPECT_NE(run.log.find(c.logLine), std::string::npos) << run.log;
    }
}

// Without keys the documents are read as they come, signed or not, and the log says so once.
TEST(SignedDocuments, WithoutKeysDocumentsAreNotCheckedAndTheLogSaysSo) {
    SignedServer s;
    ASSERT_TRUE(s.server.ok());
    s.variant("", "", R"(, "sign_with": null)");
    s.openId("", R"(, "sign_with": "2")");
    SilentRun run = silentRun(s.server, "");
    EXPECT_EQ(run.exitCode, 0) << run.log;
    EXPECT_TRUE(run.installerRan);
    EXPECT_TRUE(run.gameInstalled);
    const std::string line = "configuration documents are not signature-checked";
    size_t first = run.log.find(line);
    ASSERT_NE(first, std::string::npos) << run.log;
    EXPECT_EQ(run.log.find(line, first + 1), std::string::npos) << "said once";
    EXPECT_EQ(requestsFor(s.server, kVariantPath + ".sig") + requestsFor(s.server, kOpenIdPath + ".sig"), 0u);
}

}  // namespace
