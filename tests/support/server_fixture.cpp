/*
 * Shares one TestServer across a test suite. Before each test it clears the server's routes,
 * points NIMBARO_DEPLOYMENT at a deployment file the server writes, and reloads
 * utility::Deployment.
 */
#include "support/server_fixture.h"

#include "utility/deployment.h"
#include "utility/text_codec.h"

namespace testing_support {

TestServer* ServerFixture::server_ = nullptr;

void ServerFixture::SetUpTestSuite() { server_ = new TestServer(); }

void ServerFixture::TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
}

void ServerFixture::SetUp() {
    ASSERT_TRUE(server_ && server_->ok());
    ASSERT_TRUE(server_->clearRoutes());
    deployment_ = std::make_unique<ScopedEnv>("NIMBARO_DEPLOYMENT", server_->writeDeploymentFile());
    utility::Deployment::reload();
}

void ServerFixture::TearDown() {
    // The scoped variable is dropped before the reload, so the next reload no longer reads this
    // server's deployment file.
    deployment_.reset();
    utility::Deployment::reload();
}

std::wstring ServerFixture::wideUrl(const std::string& path) { return utility::utf8ToWide(url(path)); }

}  // namespace testing_support
