#include "net/curl_transfer.h"

#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <cctype>

#include "common/log.h"
#include "platform/http_session.h"
#include "platform/system.h"
#include "utility/deployment.h"
#include "utility/text_codec.h"

namespace net {

namespace {

std::atomic<uint32_t> g_stallTimeoutMs{60000};

// Adds the deployment's CA to the trust store libcurl built from the system bundle.
CURLcode addExtraCa(CURL*, void* sslContext, void* user) {
    const auto* path = static_cast<const std::string*>(user);
    X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(sslContext));
    if (!store || X509_STORE_load_file(store, path->c_str()) != 1) {
        common::log("VxCurlDownloader::addExtraCa", __LINE__, L"cannot load ca_file %s", utility::utf8ToWide(*path));
        return CURLE_SSL_CACERT_BADFILE;
    }
    return CURLE_OK;
}

}  // namespace

bool startsSecure(const std::string& url) {
    static const char prefix[] = "https://";
    if (url.size() < sizeof prefix - 1) return false;
    for (size_t i = 0; i + 1 < sizeof prefix; ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
    return true;
}

CurlListPtr makeHeaderList(const std::vector<std::string>& lines) {
    CurlListPtr list;
    for (const std::string& line : lines) {
        // On failure libcurl leaves the old list intact, so the lines taken so far stay owned.
        if (curl_slist* grown = curl_slist_append(list.get(), line.c_str())) {
            list.release();
            list.reset(grown);
        }
    }
    return list;
}

void setStallTimeoutMs(uint32_t ms) { g_stallTimeoutMs = ms; }

CurlTransfer::CurlTransfer(const char* function, const std::atomic<bool>* stop)
    : function_(function), stop_(stop), stallMs_(g_stallTimeoutMs.load()), lastMoveTick_(platform::tickCount()) {}

bool CurlTransfer::begin(const std::string& url, long maxRedirects) {
    if (stop_ && stop_->load()) {
        common::log(function_, __LINE__, L"curl transfer stopped before it started");
        return false;
    }
    curl_.reset(curl_easy_init());
    if (!curl_) {
        common::log(function_, __LINE__, L"curl init error");
        return false;
    }
    CURL* curl = curl_.get();
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    caFile_ = utility::wideToUtf8(utility::Deployment::get().caFile);
    if (!caFile_.empty()) {
        curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, addExtraCa);
        curl_easy_setopt(curl, CURLOPT_SSL_CTX_DATA, &caFile_);
    }
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Whoever controls a plain-http leg chooses what arrives: a transfer that began secure stays secure.
    secureOnly_ = startsSecure(url);
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, secureOnly_ ? "https" : "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, maxRedirects);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(stallMs_));
    curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText_);
    // The progress callback also watches for stalls and the stop; libcurl calls it about once a second
    // even while nothing arrives.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, progressCallback);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
    // The desktop's choice, so both clients take the same road; "" also keeps libcurl from a proxy of the
    // environment that the desktop's settings overrule. Redirects keep the first address's choice.
    url_ = url;
    proxy_ = platform::proxyForUrl(url);
    curl_easy_setopt(curl, CURLOPT_PROXY, proxy_.c_str());
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    return true;
}

CURLcode CurlTransfer::perform() {
    CURLcode code = curl_easy_perform(curl_.get());
    if (code == CURLE_OK) return code;
    long connectCode = 0, status = 0;
    curl_easy_getinfo(curl_.get(), CURLINFO_HTTP_CONNECTCODE, &connectCode);
    curl_easy_getinfo(curl_.get(), CURLINFO_RESPONSE_CODE, &status);
    if (!proxy_.empty() && (connectCode == 407 || status == 407)) {
        // Credentials are never sent: the person has to fix the proxy settings, so say so plainly.
        common::log(function_, __LINE__,
                    L"the proxy refused the download: it asks for credentials (407), none are configured for %s",
                    utility::utf8ToWide(url_));
    }
    if (code == CURLE_UNSUPPORTED_PROTOCOL && secureOnly_) {
        // The address refused, as the other client names it; the one asked for when libcurl does not say.
        char* target = nullptr;
        curl_easy_getinfo(curl_.get(), CURLINFO_REDIRECT_URL, &target);
        if (!target) curl_easy_getinfo(curl_.get(), CURLINFO_EFFECTIVE_URL, &target);
        common::log(function_, __LINE__, L"redirect from https to http refused: %s",
                    utility::utf8ToWide(target && *target ? target : url_));
    }
    if (stopped_)
        common::log(function_, __LINE__, L"curl transfer stopped");
    else if (stalled_)
        common::log(function_, __LINE__, L"curl transfer stalled: nothing received for %d ms", int(stallMs_));
    else if (errorText_[0])
        common::log(function_, __LINE__, L"curl error detail %s", utility::utf8ToWide(errorText_));
    return code;
}

int CurlTransfer::progressCallback(void* user, curl_off_t downTotal, curl_off_t down, curl_off_t, curl_off_t up) {
    auto* self = static_cast<CurlTransfer*>(user);
    if (self->stop_ && self->stop_->load()) {
        self->stopped_ = true;
        return 1;
    }
    if (self->stalled(down, up)) return 1;
    if (self->progress_) self->reportPercent(downTotal, down);
    return 0;
}

bool CurlTransfer::stalled(curl_off_t down, curl_off_t up) {
    uint32_t now = platform::tickCount();
    // The heads of a redirect chain count too: each hop that answers is the server moving, not stalling.
    long headerBytes = 0;
    curl_easy_getinfo(curl_.get(), CURLINFO_HEADER_SIZE, &headerBytes);
    if (down != lastDown_ || up != lastUp_ || headerBytes != lastHeaderBytes_) {
        lastDown_ = down;
        lastUp_ = up;
        lastHeaderBytes_ = headerBytes;
        lastMoveTick_ = now;
        return false;
    }
    stalled_ = uint32_t(now - lastMoveTick_) > stallMs_;
    return stalled_;
}

void CurlTransfer::reportPercent(curl_off_t total, curl_off_t now) {
    if (total <= 0) return;
    total += progressBase_;
    now += progressBase_;
    int percent = int(double(now) / double(total) * 100);
    if (percent >= 100) percent = 99;
    uint32_t tick = platform::tickCount();
    if (uint32_t(tick - lastReportTick_) <= 1000) return;
    lastReportTick_ = tick;
    progress_(percent);
}

}  // namespace net
