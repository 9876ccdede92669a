/*
 * Runs one HTTP GET through platform::HttpSession and forwards its outcome to an optional sink.
 * openUrl splits the extra headers and opens the session, perform sends the request and streams
 * the body in 32 KiB pieces, and close releases the session. openUrl must come before perform.
 * Failures are logged, and those before any body arrives are also reported through onHttpError.
 */
#include "net/http_client.h"

#include <atomic>

#include "common/log.h"
#include "utility/deployment.h"
#include "utility/text_codec.h"

namespace net {

using utility::Deployment;

namespace {

constexpr size_t kPieceSize = 32768;
std::atomic<unsigned> g_stallTimeoutSeconds{60};

void logFailure(const platform::HttpSession::Error& error) {
    NLOG(L"http error stage %d code %d: %s", error.stage, int(error.code), utility::utf8ToWide(error.text));
}

// Credentials are never sent: the person has to fix the proxy settings, so say so plainly.
void logProxyRefusal(const std::string& url) {
    NLOG(L"the proxy refused the download: it asks for credentials (407), none are configured for %s", utility::utf8ToWide(url));
}

}  // namespace

void CHttpClient::setStallTimeoutSeconds(unsigned seconds) { g_stallTimeoutSeconds = seconds; }

CHttpClient::~CHttpClient() { close(); }

bool CHttpClient::openUrl(const std::wstring& url, const std::wstring& headers, IHttpClientSink* sink) {
    sink_ = sink;
    headerLines_.clear();
    size_t pos = 0;
    // Splits on "\r\n" and skips empty pieces: "A: 1\r\nB: 2" gives two lines and "A: 1\r\n" gives
    // one, since the piece after the last separator is empty; pos then passes the size and ends
    // the loop.
    while (pos <= headers.size()) {
        size_t end = headers.find(L"\r\n", pos);
        if (end == std::wstring::npos) end = headers.size();
        if (end > pos) headerLines_.push_back(utility::wideToUtf8(headers.substr(pos, end - pos)));
        pos = end + 2;
    }

    url_ = utility::wideToUtf8(url);
    platform::HttpSession::Options options;
    options.caFile = utility::wideToUtf8(Deployment::get().caFile);
    // The timeout is read when the session opens, so a later setStallTimeoutSeconds affects only
    // later transfers.
    options.ioTimeoutSeconds = g_stallTimeoutSeconds;
    platform::HttpSession::Error error;
    if (!session_.open(utility::wideToUtf8(url), options, error)) {
        logFailure(error);
        if (sink_) sink_->onHttpError(error.stage, error.code);
        return false;
    }
    return true;
}

bool CHttpClient::perform() {
    platform::HttpSession::Response response;
    platform::HttpSession::Error error;
    if (!session_.send(headerLines_, response, error)) {
        logFailure(error);
        if (error.proxyWantsCredentials) logProxyRefusal(url_);
        if (sink_) sink_->onHttpError(error.stage, error.code);
        return false;
    }
    // A 407 answer from the server itself is only logged; the head still goes to the sink, which
    // decides from the status.
    if (response.status == 407) logProxyRefusal(url_);
    if (sink_) {
        sink_->onHttpResponseHead(ResponseHead{response.status, response.contentLength, response.etag,
                                               response.lastModified, response.contentRange, response.acceptsRanges});
        if (!sink_->onHttpRecvHeader(response.contentLength, response.status)) return false;
    }

    buffer_.resize(kPieceSize);
    for (;;) {
        int64_t n = session_.read(buffer_.data(), buffer_.size(), error);
        // A read failure is logged but not passed to onHttpError.
        if (n < 0) {
            logFailure(error);
            return false;
        }
        if (n == 0) {
            if (sink_) sink_->onHttpComplete();
            return true;
        }
        if (sink_ && !sink_->onHttpRecvData(buffer_.data(), unsigned(n))) return false;
    }
}

// Dropping the sink means a later perform without a new openUrl reports to nobody.
void CHttpClient::close() {
    session_.close();
    sink_ = nullptr;
}

}  // namespace net
