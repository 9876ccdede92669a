#pragma once
// The rules that turn a folder the user typed or picked into the install folder the model keeps. Pure
// functions; the main window applies them (CMainFrame::applyInstallPath).
#include <string>
#include <vector>

namespace ui {

// The folder to store for `text`: a trailing "/" is added (an empty text stays empty); an install root
// (one of `roots`, or "/") gets `subdir`; any other folder gets `subdir` unless it already names the
// product (`productName`) or the emulator ("qxplayer") after its first character. Letter case counts.
std::wstring installPathForInput(const std::wstring& text, const std::vector<std::wstring>& roots,
                                 const std::wstring& productName, const std::wstring& subdir);

// "\\" becomes "/", runs of "/" become one, spaces around the path go, and a non-empty path ends with "/".
std::wstring normalizeInstallPath(const std::wstring& path);

}  // namespace ui
