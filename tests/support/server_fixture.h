#pragma once
// A test fixture around one local HTTPS test server for the whole suite. Before each test the server's
// routes are cleared and the deployment settings point every host at it and trust its CA; HOME and the XDG
// folders are temporary, and the log is captured per test.
//
//   class MyTransfers : public testing_support::ServerFixture {};
//   TEST_F(MyTransfers, X) { server().addFile("a.bin", "x"); ... url("/a.bin") ... log.contains(L"...") }
//
// A suite that needs more set-up hides SetUpTestSuite/TearDownTestSuite or SetUp/TearDown and calls these
// from its own.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/log_capture.h"
#include "support/test_env.h"
#include "support/test_server.h"

namespace testing_support {

class ServerFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    static TestServer& server() { return *server_; }
    static std::string url(const std::string& path) { return server_->url(path); }
    static std::wstring wideUrl(const std::string& path);

    IsolatedHome home;
    TempDir dir;
    LogCapture log;

private:
    std::unique_ptr<ScopedEnv> deployment_;
    static TestServer* server_;
};

}  // namespace testing_support
