// The remote configuration as the model sees it: the documents a configuration job brings are applied
// here, on the UI thread.
#include "common/log.h"
#include "model/config_imp.h"
#include "model/deployment_hosts.h"
#include "model/downloader_model.h"
#include "model/remote_documents.h"
#include "platform/main_loop.h"

namespace {
constexpr const char* kFetchFunction = "DownloaderModel::_threadGetPlayerUrl";
constexpr const char* kOpenIdFunction = "DownloaderModel::_getPackageByOpenID";
}  // namespace

void DownloaderModel::applyVariant(const VariantDocument& doc) {
    NIMBARO_ASSERT_UI_THREAD();
    if (downloadStarted_) {
        // The download keeps the address it had. Hashes for that same address still bind the file that
        // runs: the installation checks them on the installer it starts.
        bool sameAddress = !doc.url || *doc.url == playerUrl_;
        // A signed document's hash binds the file whatever address it came from (the default one, when the
        // document came late): the installer that runs must be the one the maker signed for.
        if (!sameAddress && doc.sha256 && deployment::trustKeys().required) {
            playerSha256_ = *doc.sha256;
            NLOG(
                L"signed variant document arrived after the download started: its sha256 is checked before the "
                L"installer runs");
            return;
        }
        if (sameAddress && (doc.md5 || doc.sha256)) {
            if (doc.md5) playerMd5_ = *doc.md5;
            if (doc.sha256) playerSha256_ = *doc.sha256;
            NLOG(
                L"variant document arrived after the download started: its hashes are checked before the installer "
                L"runs");
            return;
        }
        NLOG(L"variant document arrived after the download started: ignored");
        return;
    }
    if (doc.version) playerVersion_ = *doc.version;
    if (doc.md5) playerMd5_ = *doc.md5;
    if (doc.url) playerUrl_ = *doc.url;
    if (doc.sha256) playerSha256_ = *doc.sha256;
    if (doc.urlSpare) playerUrlSpare_ = *doc.urlSpare;
}

void DownloaderModel::applyOpenId(const OpenIdDocument& doc) {
    NIMBARO_ASSERT_UI_THREAD();
    apps_.insert(apps_.end(), doc.apps.begin(), doc.apps.end());
    CampaignSettings& c = campaign_;
    if (doc.launchImageH) c.launchImageH = *doc.launchImageH;
    if (doc.launchImageV) c.launchImageV = *doc.launchImageV;
    if (doc.title) c.title = *doc.title;
    if (doc.runApp) c.runApp = *doc.runApp;
    if (doc.qqLink) c.qqLink = *doc.qqLink;
    if (doc.shortcutName) c.shortcutName = *doc.shortcutName;
    if (doc.shortcutUrl) c.shortcutUrl = *doc.shortcutUrl;
    if (doc.heapSize) c.heapSize = *doc.heapSize;
    if (doc.adShow) c.adShow = *doc.adShow;
    if (doc.cleanModel) c.cleanModel = *doc.cleanModel;
    if (doc.runAppStore) c.runAppStore = *doc.runAppStore;
    if (doc.useRoot) c.useRoot = *doc.useRoot;
}

bool DownloaderModel::applyVariantDocument(const std::string& bytes) {
    VariantDocument doc = readVariantDocument(bytes, ConfigImp::instance()->variant(), kFetchFunction);
    applyVariant(doc);
    return doc.isObject;
}

void DownloaderModel::applyOpenIdDocument(const std::string& bytes) {
    applyOpenId(readOpenIdDocument(bytes, kOpenIdFunction));
}

void DownloaderModel::onConfigurationComplete() {
    NIMBARO_ASSERT_UI_THREAD();
    configurationComplete_ = true;
    if (installWanted_) startInstallPlayer();
}

void DownloaderModel::_threadGetPlayerUrl() {
    NIMBARO_ASSERT_UI_THREAD();
    adopt(configJob_, makeConfigurationJob()).run();
}

void DownloaderModel::_getPackageByOpenID() {
    NIMBARO_ASSERT_UI_THREAD();
    adopt(configJob_, makeConfigurationJob())._getPackageByOpenID();
}
