/*
 * Decides whether a fetched configuration document may be used. The signature is checked first,
 * and only a verified document is parsed to look for an expiry. Problems that belong to the
 * document reader (too large, not JSON, not an object) are left to it and are not refusals here.
 */
#include "model/document_signature.h"

#include <rapidjson/document.h>

#include <chrono>

#include "model/remote_documents.h"
#include "utility/signature.h"

std::wstring signedDocumentRefusal(const std::string& document, const std::optional<std::string>& signature,
                                   const std::vector<std::string>& keys, int64_t now) {
    if (!signature) return L"signature missing";
    if (!utility::verifySignature(document, *signature, keys)) return L"signature invalid";
    if (document.size() > kMaxDocumentBytes) return {};  // the reader refuses it as it is
    rapidjson::Document doc;
    // The iterative parser does not recurse on the stack for deeply nested input.
    doc.Parse<rapidjson::kParseIterativeFlag>(document.c_str());
    if (doc.HasParseError() || !doc.IsObject()) return {};
    auto member = doc.FindMember("not_after");
    // A document without "not_after" does not expire.
    if (member == doc.MemberEnd()) return {};
    // A date the maker meant but wrote wrongly must not make the document last for ever.
    if (!member->value.IsString()) return L"not_after unreadable";
    std::optional<int64_t> notAfter =
        utility::parseUtcTime(std::string_view(member->value.GetString(), member->value.GetStringLength()));
    if (!notAfter) return L"not_after unreadable";
    // A time equal to not_after is still accepted; only a later second expires the document.
    if (now > *notAfter) return L"document expired";
    return {};
}

// Whole seconds, truncated by duration_cast, on the scale that signedDocumentRefusal compares
// not_after with.
int64_t utcNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}
