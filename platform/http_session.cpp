/*
 * Implements HttpSession on libsoup and GIO, each session running on a private main context.
 * open() tears down any previous state, builds the session without the content decoder, loads the
 * optional CA file and validates the URL. send() issues GETs itself so each redirect hop can be
 * vetted, then fills Response from the final message; read() pulls body bytes until it returns 0.
 * close() releases everything in dependency order, while abort() reaches the same mutex-guarded
 * cancellable from another thread. proxyForUrl asks GIO's resolver independently of any session.
 */
#include "platform/http_session.h"

#include <gio/gio.h>
#include <libsoup/soup.h>

#include <mutex>

namespace platform {

namespace {
// A redirect is refused once hop reaches this value, so at most 20 redirects are followed and the
// request made at hop 20 is the last.
constexpr int kMaxRedirects = 20;
}  // namespace

// Each non-null pointer holds one reference that close() releases; dropMessage() releases only
// body and message between hops.
struct HttpSession::Impl {
    std::mutex lock;  // guards `cancellable` against abort() from other threads
    GCancellable* cancellable = nullptr;

    // The session's own main context, made thread-default around every call, so nothing it schedules
    // lands on the UI thread's default context.
    GMainContext* context = nullptr;

    SoupSession* session = nullptr;
    GUri* uri = nullptr;
    GTlsDatabase* extraCa = nullptr;
    SoupMessage* message = nullptr;
    GInputStream* body = nullptr;
    // Set by onNetworkEvent and reset before each send, so a failed send can be reported as stage
    // 2 when no socket ever connected.
    bool connected = false;
    // Set when read() returned 0; close() then has no unread body to cancel.
    bool bodyEnded = false;
};

namespace {

// Makes the session's context the thread default for its lifetime, so sources libsoup creates
// attach there; a null context (nothing opened yet) makes it a no-op.
class ContextScope {
public:
    explicit ContextScope(GMainContext* context) : context_(context) {
        if (context_) g_main_context_push_thread_default(context_);
    }
    ~ContextScope() {
        if (context_) g_main_context_pop_thread_default(context_);
    }
    ContextScope(const ContextScope&) = delete;
    ContextScope& operator=(const ContextScope&) = delete;

private:
    GMainContext* context_;
};

// Fills stage, code and text, as "domain: message" with the GError code, or code 0 and `fallback`
// without one. The two flags in Error are left as they were.
void fail(HttpSession::Error& error, int stage, const GError* gerror, const std::string& fallback = {}) {
    error.stage = stage;
    error.code = gerror ? unsigned(gerror->code) : 0;
    error.text = gerror ? std::string(g_quark_to_string(gerror->domain)) + ": " + gerror->message : fallback;
}

// Blanks and bytes outside ASCII are not valid in a URL; a wide URL converted to UTF-8 may carry both.
std::string escaped(const std::string& url) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : url) {
        // Every byte at or below 0x20 or at or above 0x7F becomes "%XX" in upper-case hex: a space
        // gives "%20", byte 0xC3 gives "%C3". A '%' already present is kept, so existing escapes
        // pass through unchanged.
        if (c <= 0x20 || c >= 0x7F) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += char(c);
        }
    }
    return out;
}

void onNetworkEvent(SoupMessage*, GSocketClientEvent event, GIOStream*, gpointer data) {
    if (event == G_SOCKET_CLIENT_CONNECTED) static_cast<HttpSession::Impl*>(data)->connected = true;
}

// The system store refused the server's chain: accept it when the extra CA file vouches for it, with the
// same checks (validity and host name).
gboolean onAcceptCertificate(SoupMessage* message, GTlsCertificate* certificate, GTlsCertificateFlags, gpointer data) {
    // Returns TRUE only when verifying against the extra CA database yields no error and no flags.
    // Without the extra database the refusal stands.
    auto* impl = static_cast<HttpSession::Impl*>(data);
    if (!impl->extraCa) return FALSE;
    GUri* uri = soup_message_get_uri(message);
    int port = g_uri_get_port(uri);
    // g_uri_get_port gives -1 when the URL names no port, so the host is checked as port 443.
    GSocketConnectable* identity = g_network_address_new(g_uri_get_host(uri), guint16(port > 0 ? port : 443));
    GError* error = nullptr;
    GTlsCertificateFlags flags =
        g_tls_database_verify_chain(impl->extraCa, certificate, G_TLS_DATABASE_PURPOSE_AUTHENTICATE_SERVER, identity,
                                    nullptr, G_TLS_DATABASE_VERIFY_NONE, nullptr, &error);
    g_object_unref(identity);
    bool trusted = !error && flags == 0;
    if (error) g_error_free(error);
    return trusted;
}

}  // namespace

HttpSession::HttpSession() : impl_(std::make_unique<Impl>()) {}

HttpSession::~HttpSession() { close(); }

bool HttpSession::open(const std::string& url, const Options& options, Error& error) {
    // Closing first makes a second open() release the previous session, context and cancellable.
    close();
    {
        std::lock_guard<std::mutex> g(impl_->lock);
        // Created under the lock because abort() may read this pointer from another thread at any
        // moment.
        impl_->cancellable = g_cancellable_new();
    }
    // The scope is pushed before the session exists so that everything the session schedules lands
    // on this context.
    impl_->context = g_main_context_new();
    ContextScope scope(impl_->context);
    // The same value serves as the I/O timeout and the idle-connection timeout.
    impl_->session = soup_session_new_with_options("timeout", options.ioTimeoutSeconds, "idle-timeout",
                                                   options.ioTimeoutSeconds, nullptr);
    if (!impl_->session) {
        fail(error, kStageSession, nullptr, "cannot create the HTTP session");
        return false;
    }
    // What arrives is what is stored and hashed: a packed answer is never unpacked without a bound.
    soup_session_remove_feature_by_type(impl_->session, SOUP_TYPE_CONTENT_DECODER);
    // An empty path leaves extraCa null, and onAcceptCertificate then refuses whatever the system
    // store refused.
    if (!options.caFile.empty()) {
        if (!g_path_is_absolute(options.caFile.c_str())) {
            fail(error, kStageSession, nullptr, "CA file path is not absolute: " + options.caFile);
            return false;
        }
        GError* gerror = nullptr;
        impl_->extraCa = g_tls_file_database_new(options.caFile.c_str(), &gerror);
        if (!impl_->extraCa) {
            fail(error, kStageSession, gerror);
            if (gerror) g_error_free(gerror);
            return false;
        }
    }

    GError* gerror = nullptr;
    // The escaped form is what gets parsed, so blanks and non-ASCII bytes in `url` cannot make the
    // parse fail.
    impl_->uri = g_uri_parse(escaped(url).c_str(), GUriFlags(SOUP_HTTP_URI_FLAGS), &gerror);
    if (!impl_->uri) {
        fail(error, kStageUrl, gerror);
        if (gerror) g_error_free(gerror);
        return false;
    }
    const char* scheme = g_uri_get_scheme(impl_->uri);
    const char* host = g_uri_get_host(impl_->uri);
    bool httpScheme = scheme && (g_ascii_strcasecmp(scheme, "http") == 0 || g_ascii_strcasecmp(scheme, "https") == 0);
    if (!httpScheme || !host || !*host) {
        fail(error, kStageUrl, nullptr, "not an http(s) URL with a host");
        // Dropping the URI makes a later send() fail with "no open session", even though the
        // session object itself lives on until close().
        g_uri_unref(impl_->uri);
        impl_->uri = nullptr;
        return false;
    }
    return true;
}

// Returns an empty string when the hop may be followed. A null scheme means the Location could not
// be resolved.
static std::string redirectRefusal(bool startedSecure, const char* scheme, const std::string& location) {
    if (!scheme) return "redirect to an address that cannot be read refused: " + location;
    bool https = g_ascii_strcasecmp(scheme, "https") == 0;
    if (!https && g_ascii_strcasecmp(scheme, "http") != 0) return "redirect to a non-http address refused: " + location;
    // Whoever controls a plain-http leg chooses what arrives: a transfer that began secure stays secure.
    if (startedSecure && !https) return "redirect from https to http refused: " + location;
    return {};
}

// impl->message is stored even when sending fails; it is left for close() to release.
static bool sendOnce(HttpSession::Impl* impl, GUri* target, const std::vector<std::string>& headerLines,
                     HttpSession::Error& error) {
    impl->message = soup_message_new_from_uri("GET", target);
    if (!impl->message) {
        fail(error, HttpSession::kStageSend, nullptr, "cannot create the request");
        return false;
    }
    // With automatic redirects off, 3xx answers come back here so send() can vet each Location.
    soup_message_add_flags(impl->message, SOUP_MESSAGE_NO_REDIRECT);
    SoupMessageHeaders* headers = soup_message_get_request_headers(impl->message);
    soup_message_headers_replace(headers, "Accept", "*/*");
    // Files are stored and hashed as sent: no packed body that grows without bound on disk.
    soup_message_headers_replace(headers, "Accept-Encoding", "identity");
    for (const std::string& line : headerLines) {
        size_t colon = line.find(':');
        // Lines without a colon, or with an empty name, are skipped. "Range: bytes=100-" yields
        // name "Range" and value "bytes=100-" after the leading blanks and tabs are trimmed.
        if (colon == std::string::npos || colon == 0) continue;
        std::string name = line.substr(0, colon);
        std::string value = line.substr(colon + 1);
        value.erase(0, value.find_first_not_of(" \t"));
        soup_message_headers_append(headers, name.c_str(), value.c_str());
    }
    impl->connected = false;
    // Both handlers get impl as their data, which is how dropMessage() and close() find and
    // disconnect them.
    g_signal_connect(impl->message, "network-event", G_CALLBACK(onNetworkEvent), impl);
    g_signal_connect(impl->message, "accept-certificate", G_CALLBACK(onAcceptCertificate), impl);

    GError* gerror = nullptr;
    impl->body = soup_session_send(impl->session, impl->message, impl->cancellable, &gerror);
    if (!impl->body) {
        // Without a connect event the failure is a connect failure (stage 2); otherwise it
        // happened while sending or reading the head (stage 6).
        fail(error, impl->connected ? HttpSession::kStageSend : HttpSession::kStageConnect, gerror);
        error.proxyWantsCredentials =
            soup_message_get_status(impl->message) == SOUP_STATUS_PROXY_AUTHENTICATION_REQUIRED ||
            (gerror && g_error_matches(gerror, G_IO_ERROR, G_IO_ERROR_PROXY_NEED_AUTH));
        if (gerror) g_error_free(gerror);
        return false;
    }
    return true;
}

// The body of a redirect is closed with an already-cancelled cancellable, so the close does not
// wait for unread redirect bytes before the next hop.
static void dropMessage(HttpSession::Impl* impl) {
    if (impl->body) {
        GCancellable* unread = g_cancellable_new();
        g_cancellable_cancel(unread);
        g_input_stream_close(impl->body, unread, nullptr);
        g_object_unref(unread);
        g_object_unref(impl->body);
        impl->body = nullptr;
    }
    if (impl->message) {
        g_signal_handlers_disconnect_by_data(impl->message, impl);
        g_object_unref(impl->message);
        impl->message = nullptr;
    }
}

bool HttpSession::send(const std::vector<std::string>& headerLines, Response& response, Error& error) {
    if (!impl_->session || !impl_->uri) {
        fail(error, kStageSend, nullptr, "no open session");
        return false;
    }
    ContextScope scope(impl_->context);
    // Redirects are followed here, not by the session, so that each hop's address is checked first.
    GUri* target = g_uri_ref(impl_->uri);
    // Security is judged by the first URL, so an https start forbids plain http on every later
    // hop.
    bool startedSecure = g_ascii_strcasecmp(g_uri_get_scheme(impl_->uri), "https") == 0;
    for (int hop = 0;; ++hop) {
        if (!sendOnce(impl_.get(), target, headerLines, error)) {
            g_uri_unref(target);
            return false;
        }
        guint status = soup_message_get_status(impl_->message);
        const char* location =
            soup_message_headers_get_one(soup_message_get_response_headers(impl_->message), "Location");
        // Only 301, 302, 303, 307 and 308 count as redirects. A redirect without Location is
        // returned as the final response.
        bool redirect = (status >= 301 && status <= 303) || status == 307 || status == 308;
        if (!redirect || !location) break;
        GUri* next = g_uri_parse_relative(target, location, GUriFlags(SOUP_HTTP_URI_FLAGS), nullptr);
        std::string refusal = redirectRefusal(startedSecure, next ? g_uri_get_scheme(next) : nullptr, location);
        if (refusal.empty() && hop >= kMaxRedirects) refusal = "too many redirects";
        // The redirect message is released whether the hop is followed or refused.
        dropMessage(impl_.get());
        g_uri_unref(target);
        if (!refusal.empty()) {
            if (next) g_uri_unref(next);
            fail(error, kStageSend, nullptr, refusal);
            error.redirectRefused = true;
            return false;
        }
        target = next;
    }
    g_uri_unref(target);
    response.status = int(soup_message_get_status(impl_->message));
    if (response.status == 0) {
        fail(error, kStageStatus, nullptr, "no status");
        return false;
    }
    SoupMessageHeaders* answer = soup_message_get_response_headers(impl_->message);
    // Only a Content-Length framing gives a length; chunked or EOF-terminated bodies report -1.
    response.contentLength = soup_message_headers_get_encoding(answer) == SOUP_ENCODING_CONTENT_LENGTH
                                 ? int64_t(soup_message_headers_get_content_length(answer))
                                 : -1;
    auto header = [answer](const char* name) {
        const char* value = soup_message_headers_get_one(answer, name);
        return std::string(value ? value : "");
    };
    response.etag = header("ETag");
    response.lastModified = header("Last-Modified");
    response.contentRange = header("Content-Range");
    // Matches "bytes" as a token within the header's list of values.
    response.acceptsRanges = soup_message_headers_header_contains(answer, "Accept-Ranges", "bytes");
    // A new response has unread body again, so close() must cancel it unless read() reaches the
    // end.
    impl_->bodyEnded = false;
    return true;
}

// The read is blocking, bounded by the session timeout and abort(); a read after send() failed
// finds no body and fails at stage 6.
int64_t HttpSession::read(void* buffer, size_t size, Error& error) {
    if (!impl_->body) {
        fail(error, kStageSend, nullptr, "no response");
        return -1;
    }
    ContextScope scope(impl_->context);
    GError* gerror = nullptr;
    gssize n = g_input_stream_read(impl_->body, buffer, size, impl_->cancellable, &gerror);
    if (n < 0) {
        fail(error, kStageSend, gerror);
        if (gerror) g_error_free(gerror);
        return -1;
    }
    if (n == 0) impl_->bodyEnded = true;
    return n;
}

void HttpSession::close() {
    GCancellable* cancellable = nullptr;
    {
        std::lock_guard<std::mutex> g(impl_->lock);
        // Taken out under the lock, so an abort() that runs after this point finds nothing to
        // cancel.
        cancellable = impl_->cancellable;
        impl_->cancellable = nullptr;
    }
    {
        ContextScope scope(impl_->context);
        if (impl_->body) {
            // Cancelled first, closing does not wait for the rest of an unread body.
            if (!impl_->bodyEnded && cancellable) g_cancellable_cancel(cancellable);
            g_input_stream_close(impl_->body, cancellable, nullptr);
            g_object_unref(impl_->body);
            impl_->body = nullptr;
        }
        if (impl_->message) {
            g_signal_handlers_disconnect_by_data(impl_->message, impl_.get());
            g_object_unref(impl_->message);
            impl_->message = nullptr;
        }
        if (impl_->session) {
            // Aborting first drops pooled connections before the last reference goes.
            soup_session_abort(impl_->session);
            g_object_unref(impl_->session);
            impl_->session = nullptr;
        }
        if (impl_->uri) {
            g_uri_unref(impl_->uri);
            impl_->uri = nullptr;
        }
        if (impl_->extraCa) {
            g_object_unref(impl_->extraCa);
            impl_->extraCa = nullptr;
        }
    }
    // Released only after the body close above, which still used it.
    if (cancellable) g_object_unref(cancellable);
    if (impl_->context) {
        // Run what the session left behind (closing connections), then drop the context.
        while (g_main_context_iteration(impl_->context, FALSE)) {}
        g_main_context_unref(impl_->context);
        impl_->context = nullptr;
    }
}

void HttpSession::abort() {
    GCancellable* cancellable = nullptr;
    {
        std::lock_guard<std::mutex> g(impl_->lock);
        // A reference taken under the lock keeps the cancellable alive even if close() on the
        // transfer thread drops its own reference meanwhile.
        if (impl_->cancellable) cancellable = G_CANCELLABLE(g_object_ref(impl_->cancellable));
    }
    if (!cancellable) return;
    // Cancelled outside the lock, so cancel callbacks never run while the mutex is held.
    g_cancellable_cancel(cancellable);
    g_object_unref(cancellable);
}

std::string proxyForUrl(const std::string& url) {
    GError* gerror = nullptr;
    gchar** proxies = g_proxy_resolver_lookup(g_proxy_resolver_get_default(), escaped(url).c_str(), nullptr, &gerror);
    if (gerror) g_error_free(gerror);
    std::string chosen;
    for (gchar** p = proxies; p && *p; ++p) {
        std::string proxy = *p;
        if (proxy.rfind("direct://", 0) == 0) break;
        // GIO says "socks" for a proxy of unknown version; version 5 is what such settings mean today.
        if (proxy.rfind("socks://", 0) == 0) proxy = "socks5://" + proxy.substr(8);
        bool known = false;
        for (const char* scheme : {"http://", "https://", "socks4://", "socks4a://", "socks5://"})
            known = known || proxy.rfind(scheme, 0) == 0;
        if (known) {
            chosen = proxy;
            break;
        }
    }
    g_strfreev(proxies);
    return chosen;
}

}  // namespace platform
