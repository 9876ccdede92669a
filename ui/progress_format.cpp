/*
 * Turns download counters into the strings and bar positions the progress pages display. Byte
 * counts become B, KB or M texts, kept left-to-right in right-to-left languages. Percentages are
 * wrapped in the language's percent form, and bar values are clamped into fixed bands. Every
 * function is stateless, so callers may use them in any order.
 */
#include "ui/progress_format.h"

#include <cstdio>

namespace ui {

namespace {

// Formats one double with a printf pattern into a fixed 64-character buffer.
std::wstring format(const wchar_t* pattern, double value) {
    wchar_t buffer[64];
    std::swprintf(buffer, 64, pattern, value);
    return buffer;
}

// Sizes are computed in single precision, so the shown hundredths match what the user has always seen.
std::wstring mebibytes(int64_t bytes) { return format(L"%0.2f", double(float(bytes) * (1.0f / 1048576.0f))); }
std::wstring kibibytes(int64_t bytes) { return format(L"%0.2f", double(float(bytes) * (1.0f / 1024.0f))); }

}  // namespace

NetProgressView netProgressView(int percent, int64_t downloaded, int64_t total, const std::wstring& market,
                                const std::wstring& downloadingText, const LanguageForms& forms) {
    NetProgressView view;
    std::wstring current;
    // The unit follows the size: 1536 bytes gives "1.50KB", 5 MiB gives "5.00M" and 900 gives
    // "900B"; the total is always shown in M.
    if (downloaded >= 1048576)
        current = mebibytes(downloaded) + L"M";
    else if (downloaded >= 1024)
        current = kibibytes(downloaded) + L"KB";
    else
        current = std::to_wstring(downloaded) + L"B";
    view.sizes = leftToRight(current + L"/" + mebibytes(total) + L"M", forms.rightToLeft);

    view.status = downloadingText;
    // The download fills 63 bar units, so 50% gives 31.5, cut to 31. Below one unit the raw
    // percent is used, and outside "ar" the bar is then raised to at least 3.
    float bar = float(percent) * 0.63f;
    if (bar < 1) bar = float(percent);
    if (market != L"ar") {
        std::wstring number;
        if (percent != 0) {
            number = std::to_wstring(percent);
        } else {
            // With percent 0 the number comes from downloaded/total instead, printed with one
            // decimal once it passes 0.0099999; a zero total gives "0".
            double ratio = total ? double(downloaded) / double(total) : 0;
            number = ratio > 0.0099999 ? format(L"%0.1f", ratio) : L"0";
        }
        view.status += L"(" + forms.percentText(number) + L")";
        if (bar < 3) bar = 3;
    }
    view.bar = int(bar);
    return view;
}

int apkPercent(uint64_t downloaded, uint64_t total) {
    if (total == 0) return 0;
    // Truncates: 50 of 200 bytes gives 25, and 199 of 200 gives 99.
    return int(double(downloaded) / double(total) * 100.0);
}

std::wstring apkProgressText(const std::wstring& title, const std::wstring& gameName, int currentApp, size_t appCount,
                             uint64_t downloaded, uint64_t total, const LanguageForms& forms) {
    std::wstring label = fillPlaceholders(title, {{L"name", gameName}});
    if (appCount >= 2)
        label += L" (" +
                 leftToRight(std::to_wstring(currentApp) + L"/" + std::to_wstring(appCount), forms.rightToLeft) + L")";
    // Whole MiB by integer division; under 1 MiB the text falls back to KB, so 512000 bytes shows
    // "500KB / ...".
    uint64_t currentMB = downloaded / 1048576;
    std::wstring sizes =
        currentMB != 0 ? std::to_wstring(currentMB) + L"M / " : std::to_wstring(downloaded / 1024) + L"KB / ";
    sizes += std::to_wstring(total / 1048576) + L"M";
    std::wstring value = leftToRight(sizes, forms.rightToLeft) + L" (<c #268fd6>" +
                         forms.percentText(std::to_wstring(apkPercent(downloaded, total))) + L"</c>)";
    return forms.labelWithValue(label, value);
}

int apkBarValue(int percent) {
    // Percents 1 and 2 are raised to 3 while 0 stays 0; 100 or more shows as 99.
    if (percent == 1 || percent == 2) return 3;
    if (percent > 99) return 99;
    return percent;
}

ApkInstallTick nextApkInstallStep(int step) {
    ApkInstallTick tick{step + 1, false};
    // Steps 1 and 2 are skipped, so 0 goes straight to 3; reaching 98 or beyond pins the step at
    // 98 and stops the timer.
    if (tick.step == 1 || tick.step == 2) {
        tick.step = 3;
    } else if (tick.step >= 98) {
        tick.step = 98;
        tick.stop = true;
    }
    return tick;
}

// Step 10 gives 74; from step 36 on, the value stays at 100.
int creepBarValue(int step) { return (step >= 36 ? 36 : step) + 64; }

}  // namespace ui
