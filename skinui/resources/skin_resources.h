#pragma once
// The toolkit's process-wide skin resources: the program's module, the folder of loose skin files, the UI
// language and the files unpacked from the skin archive, with the one lookup for skin files. Windows reach
// them through CPaintManagerUI's static functions; the drawing code and the readers of skin files use them
// directly. UI thread only.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace SkinUI {

class CResourceModule;

namespace SkinResources {

// The program's module; the instance path is the folder of its file.
void SetInstance(const CResourceModule* instance);
const CResourceModule* GetInstance();
// The module searched for resources; the instance when none was set.
void SetResourceInstance(const CResourceModule* module);
const CResourceModule* GetResourceInstance();
// Folder of the instance's file, ending with "/"; empty without an instance.
std::wstring GetInstancePath();

// Stores `language`, or `fallback` when it is empty. Chooses the column of the language table.
void SetCurrentLanguage(const std::wstring& language, const std::wstring& fallback);
const std::wstring& GetCurrentLanguage();

// Skin files are looked for in `path` first, but only when that folder exists; otherwise the path
// becomes empty and every lookup goes to the archive. A stored path ends with "/".
void SetResourcePath(const std::wstring& path);
const std::wstring& GetResourcePath();

// Unpacks the resource module's "ZIPRES" resource `resourceId` into the entry table, then loads the
// language table `languageTableName` (from beside the executable, else through LoadFileData). Logs the
// archive's size and entry count. A damaged archive keeps the entries before the damage.
void LoadSkinArchive(unsigned resourceId, const std::wstring& languageTableName);

// The one lookup for skin files: an absolute path ("/...") is read as it is; otherwise the resource
// path plus `name` is tried; an empty or unreadable file is passed over. Then the entry table, with
// "\" read as "/" and letter case significant. Empty result: not found (entries are never empty).
std::vector<uint8_t> LoadFileData(const std::wstring& name);

// Number of entries unpacked from the skin archive.
size_t GetSkinArchiveEntryCount();

// Forgets instance, paths, language and entry table (tests start from scratch with it).
void Reset();

}  // namespace SkinResources
}  // namespace SkinUI
