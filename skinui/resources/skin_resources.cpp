// Process-wide skin resources: module instance, resource path, UI language, the entry table of the skin
// archive and the skin file lookup.
#include <filesystem>
#include <fstream>
#include <map>
#include <new>

#include "common/log.h"
#include "skinui/resources/archive.h"
#include "skinui/resources/language_table.h"
#include "skinui/resources/resource_module.h"
#include "skinui/resources/skin_resources.h"
#include "utility/ufile.h"

namespace SkinUI::SkinResources {

namespace {

// Resource type under which LoadSkinArchive looks up the archive in the resource module.
constexpr wchar_t kArchiveResourceType[] = L"ZIPRES";
// A larger table beside the executable counts as Unusable, which still keeps the archive's table
// from loading.
constexpr uint64_t kMaxLanguageTableSize = 4 * 1024 * 1024;
// A table from the archive must be longer than this to be read.
constexpr size_t kMinArchivedTableSize = 10;

// All process-wide settings live in one struct so Reset can replace them with a default-built one
// in a single assignment.
struct State {
    const CResourceModule* instance = nullptr;
    // Null makes GetResourceInstance fall back to `instance`.
    const CResourceModule* resourceInstance = nullptr;
    // Either empty or an existing folder's path ending with "/" (see SetResourcePath).
    std::wstring resourcePath;
    std::wstring currentLanguage;
    // SkinArchiveEntries: stored name ("common/close.png") to bytes; filled once at start-up.
    std::map<std::wstring, std::vector<uint8_t>> entries;
};

// Function-local static: built on first use, whatever the order in which other files' statics are
// initialised.
State& resources() {
    static State state;
    return state;
}

// Takes a copy and converts it, so "common\close.png" becomes "common/close.png" and the caller's
// string is untouched.
std::wstring withSlashes(std::wstring name) {
    for (wchar_t& c : name) {
        if (c == L'\\') c = L'/';
    }
    return name;
}

// Missing and Unusable differ only for the caller: a table file that exists but is Unusable still
// stops the fallback in loadLanguageTableFile.
enum class ReadResult { Missing, Read, Unusable };

// Reads a whole regular file of 1 to `maxSize` bytes. Missing: it cannot be opened.
ReadResult readWholeFile(const std::wstring& path, uint64_t maxSize, std::vector<uint8_t>& bytes) {
    namespace fs = std::filesystem;
    bytes.clear();
    fs::path native(utility::ufile::toNative(path));
    std::error_code ec;
    // A path that does not exist and a directory both report Missing; the error code is ignored.
    if (!fs::is_regular_file(native, ec)) return ReadResult::Missing;
    std::ifstream in(native, std::ios::binary);
    if (!in) return ReadResult::Missing;
    uint64_t size = fs::file_size(native, ec);
    // A zero-length file, a size that cannot be read or one above `maxSize` is Unusable, even
    // though the file opened.
    if (ec || size == 0 || size > maxSize) return ReadResult::Unusable;
    // With `maxSize` UINT64_MAX a huge file can make the resize throw; the exception is caught and
    // turned into Unusable.
    try {
        bytes.resize(size_t(size));
    } catch (const std::bad_alloc&) {
        bytes.clear();
        return ReadResult::Unusable;
    }
    in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size));
    // A short read, such as a file that shrank after its size was taken, clears the bytes so a
    // caller never gets part of a file.
    if (uint64_t(in.gcount()) != size) {
        bytes.clear();
        return ReadResult::Unusable;
    }
    return ReadResult::Read;
}

void loadLanguageTableFile(const std::wstring& tableName) {
    std::wstring instancePath = GetInstancePath();
    std::vector<uint8_t> bytes;
    // A table beside the executable replaces the skin's, even when it is unusable.
    if (!instancePath.empty()) {
        // The instance path ends with "/", so `tableName` is a file name in the executable's
        // folder.
        ReadResult r = readWholeFile(instancePath + tableName, kMaxLanguageTableSize, bytes);
        if (r == ReadResult::Read) LoadLanguageTable(bytes.data(), bytes.size());
        if (r != ReadResult::Missing) return;
    }
    bytes = LoadFileData(tableName);
    // A name that was not found gives an empty vector, which fails this size test as well.
    if (bytes.size() > kMinArchivedTableSize) LoadLanguageTable(bytes.data(), bytes.size());
}

}  // namespace

void SetInstance(const CResourceModule* instance) { resources().instance = instance; }

const CResourceModule* GetInstance() { return resources().instance; }

void SetResourceInstance(const CResourceModule* module) { resources().resourceInstance = module; }

const CResourceModule* GetResourceInstance() {
    return resources().resourceInstance ? resources().resourceInstance : resources().instance;
}

std::wstring GetInstancePath() {
    const CResourceModule* instance = resources().instance;
    if (!instance) return {};
    const std::wstring& file = instance->GetFileName();
    // "/opt/app/setup" gives "/opt/app/"; a bare "setup" with no separator gives an empty path.
    size_t cut = file.find_last_of(L"/\\");
    return cut == std::wstring::npos ? std::wstring() : file.substr(0, cut + 1);
}

void SetCurrentLanguage(const std::wstring& language, const std::wstring& fallback) {
    // When both are empty, the stored language is empty.
    resources().currentLanguage = language.empty() ? fallback : language;
}

const std::wstring& GetCurrentLanguage() { return resources().currentLanguage; }

void SetResourcePath(const std::wstring& path) {
    std::error_code ec;
    // A failed check clears any earlier path, so from then on lookups go only to the archive.
    if (path.empty() || !std::filesystem::is_directory(utility::ufile::toNative(path), ec)) {
        resources().resourcePath.clear();
        return;
    }
    std::wstring stored = path;
    // "skins" is stored as "skins/"; "skins\" keeps its backslash. Calling back() is possible
    // because emptiness was ruled out above.
    if (stored.back() != L'\\' && stored.back() != L'/') stored += L'/';
    resources().resourcePath = stored;
}

const std::wstring& GetResourcePath() { return resources().resourcePath; }

void LoadSkinArchive(unsigned resourceId, const std::wstring& languageTableName) {
    State& state = resources();
    const CResourceModule* module = GetResourceInstance();
    std::span<const uint8_t> archive;
    // Without a module the span stays empty and the archive is logged as not found.
    if (module) archive = module->FindResource(kArchiveResourceType, ResourceIdName(resourceId));
    if (archive.empty()) {
        NLOG(L"skin archive %d not found", resourceId);
    } else {
        // Entries add to any already in the table; a name seen again overwrites the earlier bytes.
        int result = ExtractArchive(archive.data(), archive.size(),
                                    [&state](const std::wstring& name, const uint8_t* bytes, size_t length) {
                                        state.entries[name].assign(bytes, bytes + length);
                                    });
        // `result` is only logged; entries stored before a failure stay in the table.
        NLOG(L"skin archive: %d bytes, %d entries, result %d", archive.size(), state.entries.size(), result);
    }
    // Runs whether or not the archive was found, so the table can still come from the executable's
    // folder or the resource path.
    loadLanguageTableFile(languageTableName);
}

std::vector<uint8_t> LoadFileData(const std::wstring& name) {
    const State& state = resources();
    std::vector<uint8_t> bytes;
    if (name.empty()) return bytes;
    // An absolute name is read without a size cap; if that fails, the lookup falls through to the
    // entry table with the same name.
    if (name.front() == L'/') {
        if (readWholeFile(name, UINT64_MAX, bytes) == ReadResult::Read) return bytes;
    } else if (!state.resourcePath.empty()) {
        // Skin folders on disk use "/" like the archive; names written with "\" still find their files.
        if (readWholeFile(state.resourcePath + withSlashes(name), UINT64_MAX, bytes) == ReadResult::Read) {
            return bytes;
        }
    }
    // Exact, case-sensitive match on the name with "\" turned into "/".
    auto it = state.entries.find(withSlashes(name));
    if (it == state.entries.end()) return {};
    // Returns a copy; the table keeps its bytes.
    return it->second;
}

size_t GetSkinArchiveEntryCount() { return resources().entries.size(); }

// Only the pointers are dropped; the modules themselves are not owned or destroyed here.
void Reset() { resources() = State(); }

}  // namespace SkinUI::SkinResources
