/*
 * Checks how DownloaderModel turns the variant document served at kVariantDocPath, and the open-id
 * document, into its player address, version, md5, package list and campaign settings. The fixture
 * tests run a fetch step on the test thread with _threadGetPlayerUrl, then drain the main loop so
 * that whatever the step posted to the UI thread is applied before the checks. The plain TESTs
 * skip the network and hand JSON text straight to applyOpenIdDocument or applyVariantDocument,
 * which makes the type rules visible case by case.
 */
#include <gtest/gtest.h>

#include "model_fixture.h"
#include "platform/main_loop.h"

using namespace model_test;

namespace {

// Every test in this file serves its variant document at this path, and some of them count the
// requests made to it.
const char* kVariantDocPath = "/player_files/en/tavrel";

class RemoteConfig : public ModelWithServer {};

TEST_F(RemoteConfig, VariantMemberOfEachVariantReachesTheModel) {
    // There is one member per variant, and the member called "kvr" is the one variant 3 reads. The
    // extra "url_spare" under kvr9 must not disturb how the other members of that entry are read.
    server.setRoute(kVariantDocPath, R"({"json": {
        "kvr4":  {"ver": "4.1", "url": "https://h/four", "md5": "AA"},
        "kvr64": {"ver": "64.1", "url": "https://h/sixty-four", "md5": "BB"},
        "kvr9":  {"ver": "9.1", "url": "https://h/nine", "md5": "CC", "url_spare": "x"},
        "kvr":   {"ver": "3.1", "url": "https://h/three", "md5": "DD"}}})");
    struct Case {
        int variant;
        const wchar_t* version;
        const wchar_t* url;
        const char* md5;
    } cases[] = {{4, L"4.1", L"https://h/four", "AA"},
                 {64, L"64.1", L"https://h/sixty-four", "BB"},
                 {9, L"9.1", L"https://h/nine", "CC"},
                 {3, L"3.1", L"https://h/three", "DD"}};
    // Each case switches the global ConfigImp variant first, so the fresh model built below reads
    // the member that belongs to that variant.
    for (const auto& c : cases) {
        switch (c.variant) {
            case 4: ConfigImp::instance()->setPlayer4(); break;
            case 64: ConfigImp::instance()->setPlayer64(); break;
            case 9: ConfigImp::instance()->setPlayer9(); break;
            // The default branch covers variant 3, which reads the plain "kvr" member.
            default: ConfigImp::instance()->setPlayer3(); break;
        }
        // A new model for each case, so values from the previous variant cannot carry over. The
        // fixture's model is not used here.
        DownloaderModel m;
        m._threadGetPlayerUrl();
        platform::MainLoop::drain();  // what the fetch posted to the UI thread
        EXPECT_EQ(m.playerVersion(), c.version) << c.variant;
        EXPECT_EQ(m.getPlayerUrl(), c.url) << c.variant;
        EXPECT_EQ(m.playerMd5(), c.md5) << c.variant;
    }
    // None of the four fetches may count as a failure.
    EXPECT_EQ(eventCount("getPlayerUrl_error"), 0u);
}

TEST_F(RemoteConfig, LibcurlFetchesWhenTheFirstClientFailsWithOneEvent) {
    // The first request for the document fails, so the second request, made by libcurl, is the one
    // that delivers the address.
    server.setRoute(kVariantDocPath, R"({"fail_first": 1, "json": {"kvr4": {"url": "https://h/after-retry"}}})");
    // The open id becomes the label of the error event and names the open-id document that is
    // asked for afterwards.
    model->setOpenId(L"12345");
    model->_threadGetPlayerUrl();
    platform::MainLoop::drain();  // what the fetch posted to the UI thread
    EXPECT_EQ(model->getPlayerUrl(), L"https://h/after-retry");
    // One failed request by the first client plus one successful request by libcurl gives 2.
    EXPECT_EQ(requestsTo(kVariantDocPath), 2u);
    // Events are sent by a background job, so the test waits for them instead of counting at once.
    ASSERT_TRUE(waitForEvents("getPlayerUrl_error", 1));
    EXPECT_EQ(events().front(), std::make_pair(std::string("getPlayerUrl_error"), std::string("12345")));
    // The open-id document is asked for once, by libcurl (this route is not served: nothing changes).
    EXPECT_EQ(requestsTo("/player_files/openidconfig/12345.data"), 1u);
}

// The window defers the fetch to its first frame: until then nothing is asked for, and the configuration
// counts as pending (an install asked for meanwhile waits for it instead of starting without an address).
TEST_F(RemoteConfig, DeferredFetchStartsWhenAskedAndOnlyOnce) {
    server.setRoute(kVariantDocPath, R"({"json": {"kvr9": {"url": "https://h/nine"}}})");
    // The fetch is enabled but deferred, so initWithFileName alone must not start it.
    model->setStartConfigurationFetch(true);
    model->setDeferConfigurationFetch(true);
    model->initWithFileName(L"nimbaro9_en_12345_x", nullptr);
    // Anything the initialisation posted runs here, and the fetch must still not have started.
    platform::MainLoop::drain();
    EXPECT_FALSE(model->configurationComplete());
    EXPECT_EQ(requestsTo(kVariantDocPath), 0u) << "nothing may be fetched before the start";

    model->fetchConfiguration();
    // The second call arrives while the first fetch is in flight and must add no request; the
    // count of 1 below checks this.
    model->fetchConfiguration();
    // Pumps the main loop until the configuration is complete, for at most 20000 ms.
    ASSERT_TRUE(platform::MainLoop::runUntil([this] { return model->configurationComplete(); }, 20000));
    EXPECT_EQ(model->getPlayerUrl(), L"https://h/nine");
    EXPECT_EQ(requestsTo(kVariantDocPath), 1u) << "started twice";
}

TEST_F(RemoteConfig, DocumentThatIsNotAnObjectSendsTheSecondEvent) {
    // Two events are expected: one when the first client's attempt fails, and one when the retried
    // body turns out to be a JSON array rather than an object.
    server.setRoute(kVariantDocPath, R"({"fail_first": 1, "body": "[\"not\", \"an object\"]"})");
    model->_threadGetPlayerUrl();
    platform::MainLoop::drain();  // what the fetch posted to the UI thread
    EXPECT_EQ(model->getPlayerUrl(), L"");
    ASSERT_TRUE(waitForEvents("getPlayerUrl_error", 2));
}

TEST_F(RemoteConfig, OpenIdDocumentFillsPackagesAndSettings) {
    server.setRoute(kVariantDocPath, R"({"json": {"kvr4": {"url": "https://h/x"}}})");
    // The result array has four elements. A full entry is kept, an entry with only a name is
    // dropped, an entry with a gameid but wrongly typed fields is kept, and a bare string is
    // dropped, which gives the two apps checked below.
    server.setRoute("/player_files/openidconfig/12345.data", R"({"json": {
        "result": [
            {"app_download_url": "https://h/a.apk", "app_package_name": "com.a", "gamename": "A",
             "from_appstore": "1", "xapk": "1", "app_obb": "", "resolution": "1280,720"},
            {"gamename": "only a name"},
            {"gameid": "77", "from_appstore": 1, "app_icon": 5},
            "not an object"],
        "title": "Title \u4e2d", "shortcutname": "Game", "shortcuturl": "https://h/i.ico",
        "ad": 0, "cleanmodel": "1", "runappstore": 0, "root": true, "heapsize": "2048",
        "launch_h": "https://h/h.jpg", "launch_V": 7}})");
    model->setOpenId(L"12345");
    model->_threadGetPlayerUrl();
    platform::MainLoop::drain();  // what the fetch posted to the UI thread
    ASSERT_EQ(model->apps().size(), 2u);
    EXPECT_EQ(model->apps()[0].downloadUrl, L"https://h/a.apk");
    EXPECT_EQ(model->apps()[0].packageName, L"com.a");
    EXPECT_TRUE(model->apps()[0].fromAppStore);
    EXPECT_TRUE(model->apps()[0].isXapk);
    EXPECT_EQ(model->apps()[0].obbUrl, L"");
    EXPECT_EQ(model->apps()[0].resolution, L"1280,720");
    EXPECT_EQ(model->apps()[1].gameId, L"77");
    EXPECT_FALSE(model->apps()[1].fromAppStore) << "a number is not the string \"1\"";
    EXPECT_EQ(model->apps()[1].iconUrl, L"") << "a non-string value is ignored";
    const CampaignSettings& campaign = model->campaign();
    EXPECT_EQ(campaign.title, L"Title \x4E2D");
    EXPECT_EQ(campaign.shortcutName, L"Game");
    // "ad": 0 turns the advertisement off, while the default is on.
    EXPECT_FALSE(campaign.adShow);
    EXPECT_FALSE(campaign.cleanModel) << "a string is not an integer";
    EXPECT_FALSE(campaign.runAppStore);
    // A JSON true under "root" becomes 1, against a default of -1.
    EXPECT_EQ(campaign.useRoot, 1);
    EXPECT_EQ(campaign.heapSize, L"2048");
    EXPECT_EQ(campaign.launchImageH, L"https://h/h.jpg");
    // The number 7 under "launch_V" leaves the vertical image empty.
    EXPECT_EQ(campaign.launchImageV, L"");
}

TEST_F(RemoteConfig, DefaultOpenIdAndCommandLinePackagesNeverAskForTheOpenIdDocument) {
    server.setRoute(kVariantDocPath, R"({"json": {"kvr4": {"url": "https://h/x"}}})");
    model->_threadGetPlayerUrl();  // open-id "100"
    platform::MainLoop::drain();   // what the fetch posted to the UI thread
    DownloaderModel withPackage;
    withPackage.setStartConfigurationFetch(false);
    // A package given on the command line ("apkurl=") stands in for the open-id document, so no
    // document is fetched.
    withPackage.initWithFileName(L"nimbaro4_en_12345_x", L"apkurl=https://h/g.apk");
    withPackage._threadGetPlayerUrl();
    platform::MainLoop::drain();  // what the fetch posted to the UI thread
    EXPECT_EQ(withPackage.campaign().title, L"");
    // No request at all, from either model, may have gone to the open-id document path.
    for (const auto& r : server.requests())
        EXPECT_EQ(r.path.find("/player_files/openidconfig/"), std::string::npos) << r.path;
}

// The type rules of the open-id document, without the network.
TEST(OpenIdDocument, TypeRules) {
    // Starting from the defaults of {} (on, off, on, -1), only the exact JSON type changes a
    // field. "ad" changes only for an integer, so false and 2^32 leave it on. "root" changes only
    // for a boolean, so 1 leaves it at -1. Text that is not JSON leaves every default in place.
    struct Case {
        const char* json;
        bool adShow;
        bool cleanModel;
        bool runAppStore;
        int useRoot;
    } cases[] = {
        {R"({})", true, false, true, -1},
        {R"({"ad": 0})", false, false, true, -1},
        {R"({"ad": false})", true, false, true, -1},
        {R"({"ad": 4294967296})", true, false, true, -1},
        {R"({"cleanmodel": 1, "runappstore": 0})", true, true, false, -1},
        {R"({"root": true})", true, false, true, 1},
        {R"({"root": false})", true, false, true, 0},
        {R"({"root": 1})", true, false, true, -1},
        {R"(not json)", true, false, true, -1},
    };
    // A new model for each case, so each document is applied over the defaults.
    for (const auto& c : cases) {
        DownloaderModel m;
        m.applyOpenIdDocument(c.json);
        EXPECT_EQ(m.campaign().adShow, c.adShow) << c.json;
        EXPECT_EQ(m.campaign().cleanModel, c.cleanModel) << c.json;
        EXPECT_EQ(m.campaign().runAppStore, c.runAppStore) << c.json;
        EXPECT_EQ(m.campaign().useRoot, c.useRoot) << c.json;
    }
}

// An entry is kept when it has a gameid, a package name or a download address as a string. A name
// alone does not qualify, and neither does an address given as a number. "from_appstore" has no
// say in whether an entry is kept.
TEST(OpenIdDocument, PackagesQualifyByAddressIdOrName) {
    struct Case {
        const char* element;
        bool kept;
    } cases[] = {
        {R"({"gamename": "only a name"})", false},
        {R"({"gameid": "9"})", true},
        {R"({"app_package_name": "com.x"})", true},
        {R"({"app_download_url": "https://h/x.apk"})", true},
        {R"({"app_download_url": 5, "gamename": "G"})", false},
        {R"({"from_appstore": "true", "gameid": "1"})", true},
    };
    for (const auto& c : cases) {
        DownloaderModel m;
        // Each element is wrapped in a one-element "result" array.
        m.applyOpenIdDocument(std::string(R"({"result": [)") + c.element + "]}");
        EXPECT_EQ(m.apps().size(), c.kept ? 1u : 0u) << c.element;
    }
    DownloaderModel flags;
    // Only the exact string "1" sets fromAppStore, so "01" leaves it false.
    flags.applyOpenIdDocument(
        R"({"result": [{"gameid": "1", "from_appstore": "01"}, {"gameid": "2", "from_appstore": "1"}]})");
    ASSERT_EQ(flags.apps().size(), 2u);
    EXPECT_FALSE(flags.apps()[0].fromAppStore);
    EXPECT_TRUE(flags.apps()[1].fromAppStore);
}

TEST(VariantDocument, MissingOrWrongTypedMembersLeaveTheAddressEmpty) {
    // With variant 64 in effect, only the kvr64 member is read.
    ConfigImp::instance()->setPlayer64();
    DownloaderModel only4;
    // A document without kvr64 is still accepted, because it is an object, but it leaves the
    // address empty.
    EXPECT_TRUE(only4.applyVariantDocument(R"({"kvr4": {"url": "https://h/x"}})"));
    EXPECT_EQ(only4.getPlayerUrl(), L"");
    DownloaderModel number;
    EXPECT_TRUE(number.applyVariantDocument(R"({"kvr64": {"url": 5}})"));
    EXPECT_EQ(number.getPlayerUrl(), L"");
    DownloaderModel array;
    // A top-level array is rejected outright.
    EXPECT_FALSE(array.applyVariantDocument(R"([])"));
    // Resets the global variant by hand, since a plain TEST has no fixture TearDown to do it.
    ConfigImp::instance()->reset();
}

}  // namespace
