// The remote configuration: the variant document (installer address) and the open-id document (game
// packages, launch images, title, shortcut, emulator settings), fetched and read on urlThread and handed
// to the UI thread by posting. The model's fields are written on the UI thread only.
#include "model/config_imp.h"
#include "model/downloader_model.h"
#include "model/remote_documents.h"
#include "common/log.h"
#include "net/vx_curl_downloader.h"
#include "platform/main_loop.h"
#include "utility/text_codec.h"

namespace {
constexpr const char* kFetchFunction = "DownloaderModel::_threadGetPlayerUrl";
constexpr const char* kOpenIdFunction = "DownloaderModel::_getPackageByOpenID";
}  // namespace

void DownloaderModel::applyVariant(const VariantDocument& doc) {
    NIMBARO_ASSERT_UI_THREAD();
    if (downloadStarted_) {
        // The download already runs with the address it had; a late document must not change its check.
        NLOG(L"variant document arrived after the download started: ignored");
        return;
    }
    if (doc.version) playerVersion = *doc.version;
    if (doc.md5) playerMd5 = *doc.md5;
    if (doc.url) setPlayerUrl(*doc.url);
    if (doc.sha256) playerSha256 = *doc.sha256;
    if (doc.urlSpare) playerUrlSpare = *doc.urlSpare;
}

void DownloaderModel::applyOpenId(const OpenIdDocument& doc) {
    NIMBARO_ASSERT_UI_THREAD();
    apps.insert(apps.end(), doc.apps.begin(), doc.apps.end());
    if (doc.launchImageH) launchImageH = *doc.launchImageH;
    if (doc.launchImageV) launchImageV = *doc.launchImageV;
    if (doc.title) title = *doc.title;
    if (doc.runApp) runApp = *doc.runApp;
    if (doc.qqLink) qqLink = *doc.qqLink;
    if (doc.shortcutName) shortcutName = *doc.shortcutName;
    if (doc.shortcutUrl) shortcutUrl = *doc.shortcutUrl;
    if (doc.heapSize) heapSize = *doc.heapSize;
    if (doc.adShow) adShow = *doc.adShow;
    if (doc.cleanModel) cleanModel = *doc.cleanModel;
    if (doc.runAppStore) runAppStore = *doc.runAppStore;
    if (doc.useRoot) useRoot = *doc.useRoot;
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

// openId, packageName and the command line's packages are final once init started this thread; nothing
// else here reads a field of the model.
void DownloaderModel::_threadGetPlayerUrl() {
    NLOG(L"start get player url");
    const bool commandLinePackages = !apps.empty();
    std::wstring url = ConfigImp::instance()->getPlayerInfoUrl();
    std::string bytes;
    // A document the reader would refuse anyway is not read any further than that.
    if (!configDownloader.downloadToMemory(bytes, url, kMaxDocumentBytes) && !isStopping()) {
        NLOG(L"error 1");
        sendEvent(L"getPlayerUrl_error", openId);
        bytes.clear();
        VxCurlDownloader::downloadMemory(utility::wideToAnsi(url), bytes, &stopping_, kMaxDocumentBytes);
    }
    VariantDocument variant = readVariantDocument(bytes, ConfigImp::instance()->variant(), kFetchFunction);
    if (!variant.isObject && !isStopping()) {
        NLOG(L"error 2");
        sendEvent(L"getPlayerUrl_error", openId);
    }
    uiPoster.post([this, variant] { applyVariant(variant); });

    std::vector<AppPackageInfo> packages;
    if (!commandLinePackages) _getPackageByOpenID(packages);
    uiPoster.post([this] { onConfigurationComplete(); });
}

void DownloaderModel::_getPackageByOpenID(std::vector<AppPackageInfo>&) {
    if (openId.size() > 4 && !isStopping()) {
        NLOG(L"start get package.");
        std::wstring url = ConfigImp::instance()->getOpenIdConfigUrl(openId);
        NLOG(L"get package data by vxcurl ");
        std::string bytes;
        VxCurlDownloader::downloadMemory(utility::wideToAnsi(url), bytes, &stopping_, kMaxDocumentBytes);
        OpenIdDocument doc = readOpenIdDocument(bytes, kOpenIdFunction);
        uiPoster.post([this, doc] { applyOpenId(doc); });
    }
    NLOG(L"package is %s", packageName);
}
