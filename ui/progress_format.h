#pragma once
// The texts and bar values of the progress display, as pure functions of the numbers the downloads
// report. The main window puts them into its labels and bars (main_frame_progress.cpp).
#include <cstdint>
#include <string>

#include "ui/language_forms.h"

namespace ui {

// The emulator installer's download as the progress page shows it.
struct NetProgressView {
    std::wstring status;  // "loadingprogresslabel"
    std::wstring sizes;   // "downloadProgressLabel", such as "12.50M/512.00M"
    int bar = 0;          // "installprogressbar": the download fills 3 to 63 of it
};

// `downloadingText` is the table's "Label_downloading"; `market` the market code ("ar" shows no number, and
// then no brackets either). Sizes must not be 0 (such a report changes nothing and is filtered by the caller).
NetProgressView netProgressView(int percent, int64_t downloaded, int64_t total, const std::wstring& market,
                                const std::wstring& downloadingText, const LanguageForms& forms = {});

// The game page's label for one package download: `title` ("progress_downloading_label2", with "{name}")
// filled with the game, the package's number when there are several, then in the language's "label: value"
// form the sizes and the percentage in colour.
std::wstring apkProgressText(const std::wstring& title, const std::wstring& gameName, int currentApp, size_t appCount,
                             uint64_t downloaded, uint64_t total, const LanguageForms& forms = {});
// Percentage of a package download (may pass 100 when the server announced no length).
int apkPercent(uint64_t downloaded, uint64_t total);
// The game page's bar for that percentage: at least 3 once started, at most 99 while downloading.
int apkBarValue(int percent);

// The next value of the game-installation counter after `step`, and whether the timer stops there.
struct ApkInstallTick {
    int step = 0;
    bool stop = false;
};
ApkInstallTick nextApkInstallStep(int step);

// The bar while the emulator's installer runs, for the creep step `step` (0, 2, 4, ...): 64 to 100.
int creepBarValue(int step);

}  // namespace ui
