/*
 * Builds the Deployment settings in two layers: compiled-in defaults, normalised the same way as
 * file values, then overrides from an INI file. get caches one loaded copy under a mutex and hands
 * out copies. reload drops the cache, so the next get reads the environment variable and the file
 * again.
 */
#include "utility/deployment.h"

#include <deployment_defaults.h>
#include <trust_defaults.h>

#include <filesystem>
#include <mutex>
#include <optional>

#include "common/log.h"
#include "platform/system.h"
#include "utility/ini_file.h"
#include "utility/signature.h"
#include "utility/strings.h"
#include "utility/text_codec.h"
#include "utility/ufile.h"

namespace utility {

namespace {

std::mutex g_lock;
std::optional<Deployment> g_current;

bool startsWithNoCase(const std::wstring& text, const std::wstring& prefix) {
    return text.size() >= prefix.size() && equalsNoCase(std::wstring_view(text).substr(0, prefix.size()), prefix);
}

// "scheme://host[:port]" with a host; a trailing "/" is dropped.
std::optional<std::wstring> normalizedHost(std::wstring host) {
    while (!host.empty() && host.back() == L'/') host.pop_back();
    size_t schemeEnd = startsWithNoCase(host, L"https://") ? 8 : startsWithNoCase(host, L"http://") ? 7 : 0;
    if (schemeEnd == 0 || host.size() == schemeEnd) return std::nullopt;
    if (host.find_first_of(L"/?# \t", schemeEnd) != std::wstring::npos) return std::nullopt;
    return host;
}

std::wstring absolutePath(const std::wstring& path, const std::wstring& base) {
    // Empty stays empty. A relative path is joined to `base`; if absolute() fails, the joined path
    // is kept. The result is lexically normalised, so "conf/../ca.pem" under "/etc" gives
    // "/etc/ca.pem".
    if (path.empty()) return path;
    std::filesystem::path p(ufile::toNative(path));
    if (p.is_relative() && !base.empty()) p = std::filesystem::path(ufile::toNative(base)) / p;
    std::error_code ec;
    std::filesystem::path abs = std::filesystem::absolute(p, ec);
    return utf8ToWide((ec ? p : abs).lexically_normal().string());
}

void overrideHost(const IniFile& ini, const wchar_t* key, std::wstring& target) {
    std::wstring value;
    // A missing or empty value keeps the current host.
    if (!ini.get(L"hosts", key, value) || value.empty()) return;
    if (auto host = normalizedHost(value)) {
        target = *host;
    } else {
        NLOG(L"deployment: ignoring %s = %s (not an http(s) host)", std::wstring(key), value);
    }
}

// "key, key, ...": each the base64 of a raw Ed25519 public key. An unusable entry is logged and left out.
void setTrustKeys(const std::wstring& list, Deployment& d) {
    // Cleared first, so a list from the file replaces the built-in keys instead of adding to them.
    d.trustKeys.clear();
    d.signaturesRequired = false;
    std::vector<std::wstring> entries;
    split(list, L",", entries);
    for (std::wstring entry : entries) {
        trim(entry);
        if (entry.empty()) continue;
        // Any non-empty entry demands signatures, even one that then fails to decode.
        d.signaturesRequired = true;
        if (auto key = decodeBase64(wideToUtf8(entry), kEd25519KeyBytes))
            d.trustKeys.push_back(*key);
        else
            NLOG(L"deployment: trust key %s is not the base64 of a 32-byte key: ignored", entry);
    }
    if (d.signaturesRequired && d.trustKeys.empty())
        NLOG(L"deployment: no usable trust key: no configuration document will be accepted");
}

}  // namespace

Deployment Deployment::load(const std::wstring& path) {
    Deployment d;
    // A default that is not a valid http(s) host becomes an empty string.
    d.resourceHost = normalizedHost(utf8ToWide(NIMBARO_DEFAULT_RESOURCE_HOST)).value_or(L"");
    d.cdnHost = normalizedHost(utf8ToWide(NIMBARO_DEFAULT_CDN_HOST)).value_or(L"");
    d.analyticsHost = normalizedHost(utf8ToWide(NIMBARO_DEFAULT_ANALYTICS_HOST)).value_or(L"");
    d.caFile = absolutePath(utf8ToWide(NIMBARO_DEFAULT_CA_FILE), L"");
    setTrustKeys(utf8ToWide(NIMBARO_DEFAULT_TRUST_KEYS), d);
    if (path.empty()) return d;

    IniFile ini(IniFile::Comments::Inline);
    if (!ini.load(path)) {
        NLOG(L"deployment: cannot read %s, using the built-in settings", path);
        return d;
    }
    overrideHost(ini, L"resource", d.resourceHost);
    overrideHost(ini, L"cdn", d.cdnHost);
    overrideHost(ini, L"analytics", d.analyticsHost);
    std::wstring ca;
    if (ini.get(L"tls", L"ca_file", ca)) {
        // TLS stores want an absolute path; a relative one is read from the settings file's folder.
        d.caFile = absolutePath(ca, ufile::getParentDir(absolutePath(path, L"")));
        if (!d.caFile.empty() && !ufile::exists(d.caFile)) NLOG(L"deployment: ca_file %s does not exist", d.caFile);
    }
    std::wstring keys;
    // An empty keys value keeps the defaults instead of turning signatures off.
    if (ini.get(L"trust", L"keys", keys) && !keys.empty()) setTrustKeys(keys, d);
    return d;
}

Deployment Deployment::get() {
    std::lock_guard<std::mutex> g(g_lock);
    if (!g_current) {
        // Without the variable, load gets an empty path and returns the defaults alone.
        auto file = platform::environment("NIMBARO_DEPLOYMENT");
        g_current = load(file ? utf8ToWide(*file) : std::wstring());
    }
    return *g_current;
}

void Deployment::reload() {
    std::lock_guard<std::mutex> g(g_lock);
    g_current.reset();
}

}  // namespace utility
