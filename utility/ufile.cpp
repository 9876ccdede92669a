/*
 * Path string helpers plus std::filesystem wrappers that use the error_code overloads, so failures
 * come back as false and are logged instead of thrown. Wide paths become UTF-8 through toNative
 * before reaching the file system. FileWriter wraps platform::FileWriter and logs its failures
 * through logFileFailure and closeAndLog.
 */
#include "utility/ufile.h"

#include <filesystem>

#include "common/log.h"
#include "platform/system.h"
#include "utility/text_codec.h"

namespace fs = std::filesystem;

namespace utility::ufile {

std::string toNative(const std::wstring& path) { return wideToUtf8(path); }

std::wstring getAppDataPath() { return utf8ToWide(platform::stateHome()); }

std::wstring getModuleDir() { return getParentDir(utf8ToWide(platform::executablePath())); }

// A trailing separator is dropped first, so "/a/b/c/" and "/a/b/c" both give "/a/b/"; "/x" gives
// "/".
std::wstring getParentDir(const std::wstring& path) {
    if (path.size() <= 1) return {};
    std::wstring p = path;
    if (p.back() == L'\\' || p.back() == L'/') p.pop_back();
    size_t at = p.find_last_of(L"\\/");
    if (at == std::wstring::npos) return {};
    return p.substr(0, at + 1);
}

// Only '/' counts as a trailing separator, so a folder ending in '\\' still gets a '/' added.
std::wstring joinPath(const std::wstring& folder, const std::wstring& name) {
    if (folder.empty()) return name;
    if (folder.back() == L'/') return folder + name;
    return folder + L"/" + name;
}

// The cut is at the last '.', so "/a/b.tar.gz" gives "b.tar", and ".rc" without extension gives
// "".
std::wstring getFileName(const std::wstring& path, bool keepExtension) {
    size_t at = path.find_last_of(L"\\/");
    if (at == std::wstring::npos) return {};
    std::wstring name = path.substr(at + 1);
    if (!keepExtension) {
        size_t dot = name.rfind(L'.');
        if (dot != std::wstring::npos) name.resize(dot);
    }
    return name;
}

bool exists(const std::wstring& path) {
    if (path.empty()) return false;
    std::error_code ec;
    return fs::exists(fs::path(toNative(path)), ec);
}

bool makeDir(const std::wstring& path) {
    std::error_code ec;
    fs::path p(toNative(path));
    fs::create_directories(p, ec);
    if (!ec) return true;
    std::error_code ignored;
    if (fs::is_directory(p, ignored)) return true;
    NLOG(L"make dir failed! error = %d.", ec.value());
    return false;
}

bool moveFile(const std::wstring& from, const std::wstring& to, unsigned flags) {
    fs::path src(toNative(from)), dst(toNative(to));
    std::error_code ec;
    // symlink_status makes a link at the destination count as existing, even a dangling one.
    if (!(flags & kMoveReplaceExisting) && fs::exists(fs::symlink_status(dst, ec))) {
        ec = std::make_error_code(std::errc::file_exists);
    } else {
        ec.clear();
        fs::rename(src, dst, ec);
        // Rename cannot cross file systems; with the copy flag the file is copied, then the source
        // removed. A failed removal still returns false, with the copy already in place.
        if (ec == std::errc::cross_device_link && (flags & kMoveCopyAllowed)) {
            ec.clear();
            fs::copy_file(src, dst, fs::copy_options::overwrite_existing, ec);
            if (!ec) fs::remove(src, ec);
        }
    }
    if (!ec) return true;
    NLOG(L"move file from [ %s ] to [ %s ] flag = %d failed! error = %d.", from, to, flags, ec.value());
    return false;
}

bool removeFile(const std::wstring& path) {
    fs::path p(toNative(path));
    std::error_code ec;
    // symlink_status means a link to a folder is removed as a link, not refused.
    if (fs::is_directory(fs::symlink_status(p, ec))) {
        ec = std::make_error_code(std::errc::is_a_directory);  // a file helper never removes folders
    } else if (!fs::remove(p, ec) && !ec) {
        ec = std::make_error_code(std::errc::no_such_file_or_directory);
    }
    if (!ec) return true;
    NLOG(L"removeFile file from [ %s ] error = %d.", path, ec.value());
    return false;
}

bool getFileSize(const std::wstring& path, uint64_t& size) {
    fs::path p(toNative(path));
    std::error_code ec;
    // Only regular files (links followed) give a size; folders and missing paths give false.
    if (!fs::is_regular_file(p, ec)) return false;
    uintmax_t n = fs::file_size(p, ec);
    if (ec) return false;
    size = uint64_t(n);
    return true;
}

}  // namespace utility::ufile

namespace utility {

bool FileWriter::open(const std::wstring& path) {
    return file_.open(ufile::toNative(path), platform::FileWriter::Mode::Fresh);
}

bool FileWriter::write(const void* bytes, size_t count) {
    if (file_.write(bytes, count)) return true;
    // A write on a file that was never opened fails without logging.
    if (file_.isOpen()) logFileFailure(file_);
    return false;
}

bool FileWriter::close() { return closeAndLog(file_); }

void logFileFailure(const platform::FileWriter& file) {
    NLOG(L"%s error %d", utf8ToWide(platform::stepName(file.failedStep())), file.error());
}

bool closeAndLog(platform::FileWriter& file) {
    // A file that is not open is not logged again; close gives its earlier answer.
    if (!file.isOpen()) return file.close();
    bool complete = file.close();
    // A failed write or cut was logged when it happened; only what the close itself met is new.
    auto step = file.failedStep();
    if (step == platform::FileWriter::Step::Flush || step == platform::FileWriter::Step::Close) logFileFailure(file);
    return complete;
}

bool isVistaOrLater() { return true; }

}  // namespace utility
