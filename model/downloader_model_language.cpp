// The market's language bundle: read from the skin into the model's strings.
#include <cerrno>
#include <thread>

#include "common/log.h"
#include "model/config_imp.h"
#include "model/downloader_model.h"
#include "platform/main_loop.h"
#include "utility/text_codec.h"
#include "utility/xml_tree.h"

// Parses the text as XML and copies each String child of the root that has a non-empty id and
// non-empty text into strings_, replacing an earlier entry with the same id. It returns false only
// when parsing fails or there is no root, so a bundle with no usable entries still returns true.
bool DownloaderModel::loadLanguage(const std::wstring& text) {
    NLOG(L"load language length %d", int(text.size()));
    utility::XmlTree tree;
    if (!tree.loadFromText(text)) {
        NLOG(L"language load from string error. length:%d, error:%d", int(text.size()), errno);
        return false;
    }
    const utility::XmlNode* root = tree.root();
    if (!root) {
        NLOG(L"load language error. root is null");
        return false;
    }
    // The root's name is not checked: older bundles call it "Strings".
    for (int i = 0; i < root->childCount(); ++i) {
        const utility::XmlNode* entry = root->child(i);
        if (entry->tag() != L"String") continue;
        std::wstring id = entry->attribute(L"id");
        if (id.empty() || entry->data().empty()) continue;
        strings_[id] = entry->data();
    }
    return true;
}

// The locale and the config's region code are set before the path is read, because the config
// gives the path. An empty read or a bundle that fails to parse moves on to the next of
// kLanguageBundleAttempts attempts, with a yield between them.
bool DownloaderModel::loadLanguageBundle(const std::wstring& newLocale) {
    NIMBARO_ASSERT_UI_THREAD();
    setLocale(newLocale);
    ConfigImp* config = ConfigImp::instance();
    config->setRegionCode(languageCode_);
    const std::wstring path = config->getLanguageFilePath();
    if (!resourceReader_) {
        NLOG(L"load language %s: no resource reader", path);
        return false;
    }
    for (int attempt = 0; attempt < kLanguageBundleAttempts; ++attempt) {
        if (attempt > 0) std::this_thread::yield();
        NLOG(L"load language %s", path);
        // Cleared so that the errno logged after an empty read comes from this read and not from
        // an earlier call.
        errno = 0;
        std::vector<uint8_t> bytes = resourceReader_(path);
        if (bytes.empty()) {
            NLOG(L"get resource error. %d", errno);
            continue;
        }
        // Read as a C string: the text ends at the first NUL byte.
        std::string utf8(bytes.begin(), bytes.end());
        if (loadLanguage(utility::multiByteToWide(utf8.c_str(), -1, utility::kCodePageUtf8))) return true;
    }
    return false;
}
