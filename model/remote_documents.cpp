/*
 * Parses the two remote JSON documents into plain values. Both readers go through parse, which
 * caps the size and parses iteratively. They then pick members with helpers that yield nothing for
 * an absent or wrongly typed key, so a field's absence stays distinct from its emptiness. The
 * open-id reader also filters game entries and the run-app name through the package-name and
 * argument-value checks.
 */
#include "model/remote_documents.h"

#include <rapidjson/document.h>

#include <utility>

#include "common/log.h"
#include "model/package_name.h"
#include "utility/text_codec.h"

namespace {

// Any variant other than 4, 64 or 9, including 3, reads the plain "kvr" member.
const char* variantMember(int variant) {
    switch (variant) {
        case 4: return "kvr4";
        case 64: return "kvr64";
        case 9: return "kvr9";
        default: return "kvr";
    }
}

std::optional<std::wstring> readString(const rapidjson::Value& object, const char* key) {
    auto it = object.FindMember(key);
    if (it == object.MemberEnd() || !it->value.IsString()) return std::nullopt;
    // Uses the stored length rather than stopping at the first zero, so a string holding an
    // escaped NUL converts whole.
    return utility::utf8ToWide(std::string(it->value.GetString(), it->value.GetStringLength()));
}

std::optional<int> readInt(const rapidjson::Value& object, const char* key) {
    auto it = object.FindMember(key);
    // IsInt rejects doubles, booleans and numbers outside int range, so 1.0 or true give nothing.
    if (it == object.MemberEnd() || !it->value.IsInt()) return std::nullopt;
    return it->value.GetInt();
}

std::optional<bool> readFlag(const rapidjson::Value& object, const char* key) {
    std::optional<int> value = readInt(object, key);
    if (!value) return std::nullopt;
    // Any non-zero integer is true, so 2 or -1 set a flag just as 1 does.
    return *value != 0;
}

// One "result" element; keys holding anything but a string are ignored one by one.
AppPackageInfo readPackage(const rapidjson::Value& element) {
    AppPackageInfo app;
    if (!element.IsObject()) return app;
    auto take = [&element](const char* key, std::wstring& out) {
        if (auto value = readString(element, key)) out = *value;
    };
    take("app_download_url", app.downloadUrl);
    take("app_package_name", app.packageName);
    take("gamename", app.gameName);
    take("game_slt_url", app.sltUrl);
    take("resolution", app.resolution);
    take("gameid", app.gameId);
    take("app_icon", app.iconUrl);
    // An empty "app_obb" leaves obbUrl at its default, unlike the other strings, which take ""
    // when present.
    if (auto obb = readString(element, "app_obb"); obb && !obb->empty()) app.obbUrl = *obb;
    // The hashes are read wide like everything else, then converted back to UTF-8 text.
    if (auto md5 = readString(element, "md5")) app.md5 = utility::wideToUtf8(*md5);
    if (auto sha256 = readString(element, "sha256")) app.sha256 = utility::wideToUtf8(*sha256);
    // These flags are strings in the document: only exactly "1" sets them, and a numeric 1 leaves
    // the default.
    if (auto flag = readString(element, "from_appstore")) app.fromAppStore = *flag == L"1";
    if (auto flag = readString(element, "xapk")) app.isXapk = *flag == L"1";
    return app;
}

// The values of an entry that reach the emulator's "key=value|..." argument hold no separator of it.
bool acceptArgumentValues(const AppPackageInfo& app) {
    const std::pair<const char*, const std::wstring*> values[] = {
        {"gamename", &app.gameName}, {"gameid", &app.gameId}, {"app_download_url", &app.downloadUrl},
        {"game_slt_url", &app.sltUrl}};
    for (const auto& [key, value] : values) {
        // The app-store flag decides the check, so ";" is refused only in entries whose extras are
        // ";"-separated.
        if (isSafeArgumentValue(*value, app.fromAppStore)) continue;
        NLOG(L"game entry from the document refused: its \"%s\" holds \"|\"%s or a control character",
             utility::utf8ToWide(key), std::wstring(app.fromAppStore ? L", \";\"" : L""));
        return false;
    }
    return true;
}

// Parses without recursion, so nesting depth costs heap, never stack. Stops at an embedded zero, like a
// zero-terminated text. False, logged, for a document that is too large or malformed.
bool parse(const std::string& bytes, rapidjson::Document& doc, const char* function) {
    if (bytes.size() > kMaxDocumentBytes) {
        common::log(function, __LINE__, L"configuration document refused: %d bytes, more than %d", int(bytes.size()),
                    int(kMaxDocumentBytes));
        return false;
    }
    doc.Parse<rapidjson::kParseIterativeFlag>(bytes.c_str());
    if (doc.HasParseError()) {
        common::log(function, __LINE__, L"configuration document malformed at offset %d", int(doc.GetErrorOffset()));
        return false;
    }
    return true;
}

}  // namespace

VariantDocument readVariantDocument(const std::string& bytes, int variant, const char* function) {
    VariantDocument out;
    rapidjson::Document doc;
    // A malformed document and a valid non-object root both leave isObject false. An object
    // without the variant member keeps isObject true with every field empty.
    if (!parse(bytes, doc, function) || !doc.IsObject()) return out;
    out.isObject = true;
    auto it = doc.FindMember(variantMember(variant));
    if (it == doc.MemberEnd() || !it->value.IsObject()) return out;
    const rapidjson::Value& v = it->value;
    out.version = readString(v, "ver");
    auto md5 = v.FindMember("md5");
    // md5 and sha256 are kept as the document's UTF-8 bytes, not widened like the other strings.
    if (md5 != v.MemberEnd() && md5->value.IsString())
        out.md5 = std::string(md5->value.GetString(), md5->value.GetStringLength());
    out.url = readString(v, "url");
    auto sha256 = v.FindMember("sha256");
    if (sha256 != v.MemberEnd() && sha256->value.IsString())
        out.sha256 = std::string(sha256->value.GetString(), sha256->value.GetStringLength());
    out.urlSpare = readString(v, "url_spare");
    return out;
}

OpenIdDocument readOpenIdDocument(const std::string& bytes, const char* function) {
    OpenIdDocument out;
    rapidjson::Document doc;
    if (!parse(bytes, doc, function) || !doc.IsObject()) return out;
    out.isObject = true;

    auto result = doc.FindMember("result");
    if (result != doc.MemberEnd() && result->value.IsArray()) {
        for (const auto& element : result->value.GetArray()) {
            AppPackageInfo app = readPackage(element);
            // A refused entry is skipped on its own and the rest of the list still loads. An empty
            // package name passes acceptPackageName.
            if (!acceptPackageName(app.packageName, L"document") || !acceptArgumentValues(app)) continue;
            // An entry needs at least a download address, a game id or a package name; one with
            // none of these is dropped without a log.
            if (!app.downloadUrl.empty() || !app.gameId.empty() || !app.packageName.empty()) out.apps.push_back(app);
        }
    }
    out.launchImageH = readString(doc, "launch_h");
    out.launchImageV = readString(doc, "launch_V");
    out.title = readString(doc, "title");
    out.runApp = readString(doc, "runapp");
    // An unsafe run-app name is dropped as if absent, and the other settings are still read.
    if (out.runApp && !acceptPackageName(*out.runApp, L"document")) out.runApp.reset();
    out.qqLink = readString(doc, "qqlink");
    out.shortcutName = readString(doc, "shortcutname");
    out.shortcutUrl = readString(doc, "shortcuturl");
    out.heapSize = readString(doc, "heapsize");
    out.adShow = readFlag(doc, "ad");
    out.cleanModel = readFlag(doc, "cleanmodel");
    out.runAppStore = readFlag(doc, "runappstore");
    auto root = doc.FindMember("root");
    // Only a JSON boolean counts; 1 or "true" leave useRoot empty.
    if (root != doc.MemberEnd() && root->value.IsBool()) out.useRoot = root->value.GetBool() ? 1 : 0;
    return out;
}
