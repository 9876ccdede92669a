/*
 * Checks how Deployment::load lays an INI file's [hosts], [tls] and [trust] sections over the
 * build's defaults from the generated headers. Values that cannot be used keep the default and
 * leave a log line, which LogCapture collects. Trust keys fail closed: once keys are given,
 * signatures stay required even when none decodes. Deployment::get caches the file named by
 * NIMBARO_DEPLOYMENT until Deployment::reload is called.
 */
#include "utility/deployment.h"

#include <deployment_defaults.h>
#include <gtest/gtest.h>
#include <trust_defaults.h>

#include "support/log_capture.h"
#include "support/test_env.h"
#include "utility/text_codec.h"

using utility::Deployment;
using namespace testing_support;

namespace {

TEST(Deployment, BuiltInDefaultsWithoutAFile) {
    // An empty path reads no file and gives the built-in defaults.
    Deployment d = Deployment::load(L"");
    EXPECT_EQ(d.resourceHost, w(NIMBARO_DEFAULT_RESOURCE_HOST));
    EXPECT_EQ(d.cdnHost, w(NIMBARO_DEFAULT_CDN_HOST));
    EXPECT_EQ(d.analyticsHost, w(NIMBARO_DEFAULT_ANALYTICS_HOST));
    EXPECT_EQ(d.caFile, w(NIMBARO_DEFAULT_CA_FILE));
}

TEST(Deployment, FileOverridesWhatItNamesAndNothingElse) {
    TempDir dir;
    LogCapture log;
    writeFile(dir.file("ca.pem"), "pem");
    // The file uses inline comments after values, so load must strip them.
    writeFile(dir.file("deploy.ini"),
              "[hosts]\n"
              "resource = https://127.0.0.1:8443/   ; trailing slash dropped\n"
              "cdn = ftp://elsewhere                ; not http(s): ignored\n"
              "[tls]\n"
              "ca_file = ca.pem                     ; relative to this file\n");
    Deployment d = Deployment::load(w(dir.file("deploy.ini")));
    Deployment defaults = Deployment::load(L"");
    // The trailing slash is dropped from the host.
    EXPECT_EQ(d.resourceHost, L"https://127.0.0.1:8443");
    // The ftp value is ignored, so the CDN host keeps its default.
    EXPECT_EQ(d.cdnHost, defaults.cdnHost);
    EXPECT_EQ(d.analyticsHost, defaults.analyticsHost);
    // A relative ca_file is resolved against the INI file's folder.
    EXPECT_EQ(d.caFile, w(dir.file("ca.pem")));
    EXPECT_TRUE(log.contains(L"deployment: ignoring cdn = ftp://elsewhere")) << log.dump();
}

TEST(Deployment, UnusableHostsAndMissingFilesKeepTheDefaults) {
    TempDir dir;
    LogCapture log;
    Deployment defaults = Deployment::load(L"");
    EXPECT_EQ(Deployment::load(w(dir.file("absent.ini"))).resourceHost, defaults.resourceHost);
    EXPECT_TRUE(log.contains(L"deployment: cannot read")) << log.dump();

    // An empty host, a path, a missing scheme and a space each leave the analytics host at its
    // default.
    for (const char* bad : {"https://", "https://host/path", "host:443", "https://a b"}) {
        writeFile(dir.file("d.ini"), std::string("[hosts]\nanalytics=") + bad + "\n");
        EXPECT_EQ(Deployment::load(w(dir.file("d.ini"))).analyticsHost, defaults.analyticsHost) << bad;
    }
    writeFile(dir.file("d.ini"), "[tls]\nca_file=/no/such/ca.pem\n");
    // The CA path is kept even though the file is missing, and only a log line reports it.
    EXPECT_EQ(Deployment::load(w(dir.file("d.ini"))).caFile, L"/no/such/ca.pem");
    EXPECT_TRUE(log.contains(L"ca_file /no/such/ca.pem does not exist")) << log.dump();
}

// A mistyped key must not turn the signature check off: keys given but none usable accept no document.
TEST(Deployment, TrustKeysReplaceTheDefaultsAndFailClosed) {
    const std::string keyA = "1bH/ZK9nT2jjpXxFZo+gv+9OesKR4Lo+AQWQ/IF+pyI=";
    const std::string keyB = "eKk5vfdbnA0TZiO3OmMVhcixd9UYmy0ut+dsuQYK9oo=";
    struct Case {
        const char* name;
        std::string file;
        bool required;
        size_t keys;
        const wchar_t* logLine;
    } cases[] = {
        {"two keys, a comment after them", "[trust]\nkeys = " + keyA + " ,  " + keyB + "   ; A then B\n", true, 2, L""},
        {"one usable, one cut short", "[trust]\nkeys=" + keyA + "," + keyB.substr(0, 40) + "\n", true, 1,
         L"is not the base64 of a 32-byte key: ignored"},
        {"none usable", "[trust]\nkeys=not-a-key\n", true, 0, L"no usable trust key"},
        {"empty value keeps the build's", "[trust]\nkeys=\n", std::string(NIMBARO_DEFAULT_TRUST_KEYS) != "", 0, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        LogCapture log;
        writeFile(dir.file("d.ini"), c.file);
        Deployment d = Deployment::load(w(dir.file("d.ini")));
        EXPECT_EQ(d.signaturesRequired, c.required);
        if (c.required) {
            EXPECT_EQ(d.trustKeys.size(), c.keys);
        }
        // An empty log line means no log line may mention a trust key at all.
        if (*c.logLine) {
            EXPECT_TRUE(log.contains(c.logLine)) << log.dump();
        } else {
            EXPECT_FALSE(log.contains(L"trust key")) << log.dump();
        }
    }
}

TEST(Deployment, EnvironmentNamesTheFileReadOnFirstUse) {
    TempDir dir;
    writeFile(dir.file("a.ini"), "[hosts]\ncdn=http://127.0.0.1:1\n");
    writeFile(dir.file("b.ini"), "[hosts]\ncdn=http://127.0.0.1:2\n");
    {
        ScopedEnv env("NIMBARO_DEPLOYMENT", dir.file("a.ini"));
        Deployment::reload();
        EXPECT_EQ(Deployment::get().cdnHost, L"http://127.0.0.1:1");
        setenv("NIMBARO_DEPLOYMENT", dir.file("b.ini").c_str(), 1);
        // get reads the environment only on first use; changing the variable without a reload
        // changes nothing.
        EXPECT_EQ(Deployment::get().cdnHost, L"http://127.0.0.1:1") << "read once";
        Deployment::reload();
        EXPECT_EQ(Deployment::get().cdnHost, L"http://127.0.0.1:2");
    }
    Deployment::reload();
    // Once ScopedEnv has restored the variable, a reload falls back to the built-in defaults.
    EXPECT_EQ(Deployment::get().cdnHost, Deployment::load(L"").cdnHost);
}

}  // namespace
