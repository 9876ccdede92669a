#pragma once
// The game-package step: download every package (with its data file and icon) into the install folder, set
// the emulator's resolution when asked, install each package through the emulator's console tool and put a
// desktop shortcut per game. Runs on a worker thread.
#include <functional>
#include <string>
#include <vector>

#include "model/app_package_info.h"

namespace net {
class CHttpDownloader;
class IHttpDownloadSink;
}  // namespace net
namespace utility {
class WorkerThread;
}  // namespace utility

struct GamePackageProgress {
    // Before each record's downloads: 1-based index, count, game name. On the worker thread.
    std::function<void(size_t index, size_t count, const std::wstring& gameName)> onPackage;
    // Before the installation loop.
    std::function<void()> onInstalling;
    // Receives the package and data-file downloads' progress; may be null.
    net::IHttpDownloadSink* downloadSink = nullptr;
};

// File names inside the install folder; empty when the name from the network is not a safe file name.
std::wstring gamePackageFile(const std::wstring& installPath, const AppPackageInfo& app);
std::wstring gameDataFile(const std::wstring& installPath, const AppPackageInfo& app);
std::wstring gameIconFile(const std::wstring& installPath, const AppPackageInfo& app);
// True, logged, for a package address that is plain http when the record gives no hash, or for a package of a
// signed document without its sha256: nothing vouches for what would reach the console tool.
bool gamePackageRefused(const AppPackageInfo& app);
// Parameters of the console tool's install command for one record.
std::wstring installApkParameters(const std::wstring& installPath, const AppPackageInfo& app);

// Runs the step; returns the package name of the last record installed (the game to start). `downloader`
// fetches every file; its stop(), from any thread, ends the step early: the running transfer aborts,
// nothing more is downloaded or installed, and a console-tool run that is going on is left to finish.
std::wstring installGamePackages(const std::vector<AppPackageInfo>& apps, const std::wstring& installPath,
                                 const GamePackageProgress& progress, net::CHttpDownloader& downloader);
