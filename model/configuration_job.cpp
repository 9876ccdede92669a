#include "model/configuration_job.h"

#include "common/log.h"
#include "model/document_signature.h"
#include "net/vx_curl_downloader.h"
#include "platform/main_loop.h"
#include "utility/text_codec.h"

// Support people search the log by the model's step names: the job's records keep them.
#define STEP_LOG(step, ...) ::common::log("DownloaderModel::" step, __LINE__, __VA_ARGS__)

namespace {
constexpr const char* kFetchFunction = "DownloaderModel::_threadGetPlayerUrl";
constexpr const char* kOpenIdFunction = "DownloaderModel::_getPackageByOpenID";
constexpr size_t kMaxSignatureBytes = 4096;
}  // namespace

void ConfigurationJob::run() {
    STEP_LOG("_threadGetPlayerUrl", L"start get player url");
    if (!in_.signaturesRequired)
        STEP_LOG("_threadGetPlayerUrl", L"configuration documents are not signature-checked: no trust key configured");
    std::string bytes;
    // A document the reader would refuse anyway is not read any further than that.
    bool fetched = downloader_.downloadToMemory(bytes, in_.variantUrl, kMaxDocumentBytes);
    if (fetched && !cancelled()) fetched = accepted(bytes, in_.variantUrl, Client::Platform, true);
    if (!fetched && !cancelled()) {
        STEP_LOG("_threadGetPlayerUrl", L"error 1");
        sendEvent(L"getPlayerUrl_error", in_.openId);
        bytes.clear();
        bool second = VxCurlDownloader::downloadMemory(utility::wideToAnsi(in_.variantUrl), bytes, &cancelled_,
                                                       kMaxDocumentBytes);
        // Unsigned, whatever arrived is read; signed, only a whole document with its signature.
        if (in_.signaturesRequired && (!second || !accepted(bytes, in_.variantUrl, Client::Curl, true))) bytes.clear();
    }
    VariantDocument variant = readVariantDocument(bytes, in_.variant, kFetchFunction);
    if (!variant.isObject && !cancelled()) {
        STEP_LOG("_threadGetPlayerUrl", L"error 2");
        sendEvent(L"getPlayerUrl_error", in_.openId);
    }
    post([this, variant] {
        if (events_.onVariant) events_.onVariant(variant);
    });

    if (!in_.commandLinePackages) _getPackageByOpenID();
    post([this] {
        if (events_.onComplete) events_.onComplete();
    });
}

void ConfigurationJob::_getPackageByOpenID() {
    if (in_.openId.size() > 4 && !cancelled()) {
        STEP_LOG("_getPackageByOpenID", L"start get package.");
        STEP_LOG("_getPackageByOpenID", L"get package data by vxcurl ");
        std::string bytes;
        bool fetched =
            VxCurlDownloader::downloadMemory(utility::wideToAnsi(in_.openIdUrl), bytes, &cancelled_, kMaxDocumentBytes);
        if (in_.signaturesRequired && (!fetched || !accepted(bytes, in_.openIdUrl, Client::Curl, false))) bytes.clear();
        OpenIdDocument doc = readOpenIdDocument(bytes, kOpenIdFunction);
        // The signature vouches for the addresses, not for what they serve: that needs the signed hash.
        if (in_.signaturesRequired)
            for (AppPackageInfo& app : doc.apps) app.sha256Required = true;
        post([this, doc] {
            if (events_.onOpenId) events_.onOpenId(doc);
        });
    }
    STEP_LOG("_getPackageByOpenID", L"package is %s", in_.packageName);
}

bool ConfigurationJob::accepted(const std::string& bytes, const std::wstring& url, Client client,
                                bool variantDocument) {
    if (!in_.signaturesRequired) return true;
    std::wstring signatureUrl = url + L".sig";
    std::string text;
    bool fetched = client == Client::Platform ? downloader_.downloadToMemory(text, signatureUrl, kMaxSignatureBytes)
                                              : VxCurlDownloader::downloadMemory(utility::wideToAnsi(signatureUrl),
                                                                                 text, &cancelled_, kMaxSignatureBytes);
    if (cancelled()) return false;
    std::optional<std::string> signature;
    if (fetched) signature = text;
    std::wstring reason = signedDocumentRefusal(bytes, signature, in_.trustKeys, utcNow());
    if (reason.empty() && variantDocument) {
        // Only a hash from the signed document ties the installer that runs to the maker's key.
        VariantDocument doc = readVariantDocument(bytes, in_.variant, kFetchFunction);
        if (doc.isObject && (!doc.sha256 || doc.sha256->empty())) reason = L"no sha256 for the installer";
    }
    if (reason.empty()) return true;
    ::common::log(variantDocument ? kFetchFunction : kOpenIdFunction, __LINE__,
                  L"configuration document refused, %s: %s", reason, url);
    return false;
}

bool ConfigurationJob::start(utility::WorkerThread& worker) {
    NIMBARO_ASSERT_UI_THREAD();
    utility::Runable* task = utility::makeRunable([job = shared_from_this()] { job->run(); });
    if (worker.start(task)) return true;
    task->release();
    return false;
}

void ConfigurationJob::cancel() {
    NIMBARO_ASSERT_UI_THREAD();
    // First: the worker checks the flag after a transfer the stop below ended.
    cancelled_ = true;
    poster_.cancelAll();
    downloader_.stop();
}

void ConfigurationJob::sendEvent(const std::wstring& name, const std::wstring& label) const {
    if (in_.reporter) in_.reporter->sendEvent(L"ui", name, label);
}

void ConfigurationJob::post(std::function<void()> event) {
    // The task keeps the job alive until it has run or been dropped on the UI thread.
    poster_.post([self = shared_from_this(), event = std::move(event)] {
        if (!self->cancelled()) event();
    });
}
