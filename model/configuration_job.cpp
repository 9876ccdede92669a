#include "model/configuration_job.h"

#include "common/log.h"
#include "net/vx_curl_downloader.h"
#include "platform/main_loop.h"
#include "utility/text_codec.h"

// Support people search the log by the model's step names: the job's records keep them.
#define STEP_LOG(step, ...) ::common::log("DownloaderModel::" step, __LINE__, __VA_ARGS__)

namespace {
constexpr const char* kFetchFunction = "DownloaderModel::_threadGetPlayerUrl";
constexpr const char* kOpenIdFunction = "DownloaderModel::_getPackageByOpenID";
}  // namespace

void ConfigurationJob::run() {
    STEP_LOG("_threadGetPlayerUrl", L"start get player url");
    std::string bytes;
    // A document the reader would refuse anyway is not read any further than that.
    if (!downloader_.downloadToMemory(bytes, in_.variantUrl, kMaxDocumentBytes) && !cancelled()) {
        STEP_LOG("_threadGetPlayerUrl", L"error 1");
        sendEvent(L"getPlayerUrl_error", in_.openId);
        bytes.clear();
        VxCurlDownloader::downloadMemory(utility::wideToAnsi(in_.variantUrl), bytes, &cancelled_, kMaxDocumentBytes);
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
        VxCurlDownloader::downloadMemory(utility::wideToAnsi(in_.openIdUrl), bytes, &cancelled_, kMaxDocumentBytes);
        OpenIdDocument doc = readOpenIdDocument(bytes, kOpenIdFunction);
        post([this, doc] {
            if (events_.onOpenId) events_.onOpenId(doc);
        });
    }
    STEP_LOG("_getPackageByOpenID", L"package is %s", in_.packageName);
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
