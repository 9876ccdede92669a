/*
 * Runs the emulator's installation step on a worker thread. It stops the emulator's running
 * programs, checks the downloaded installer again, runs it from the descriptor it was checked on,
 * and waits for it in short slices. It then fetches the campaign's launch images and shortcut
 * icon, writes data.ini and makes the launcher. The cancelled_ flag is set on the UI thread and
 * read between steps; once it is set, run stops early and post drops every event not yet
 * delivered. start needs a job owned by a shared_ptr, because it and post call shared_from_this.
 */
#include "model/installation_job.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>
#include <utility>

#include "common/log.h"
#include "model/shortcut.h"
#include "platform/main_loop.h"
#include "platform/program_file.h"
#include "platform/system.h"
#include "utility/ini_file.h"
#include "utility/md5.h"
#include "utility/process.h"
#include "utility/strings.h"
#include "utility/text_codec.h"
#include "utility/ufile.h"

// Support people search the log by the model's step names: the job's records keep them.
#define STEP_LOG(step, ...) ::common::log("DownloaderModel::" step, __LINE__, __VA_ARGS__)

namespace {

// The wait handed to killByName for each of the three program names.
constexpr uint32_t kKillWaitMs = 2000;
// How often a wait for the emulator's installer looks whether the job was cancelled.
constexpr uint32_t kStopCheckMs = 100;

// The news autostart entry of the emulator; removing it is what deleting its Run value does on Windows.
std::wstring newsAutostartEntry() { return utility::utf8ToWide(platform::configHome()) + L"/autostart/VxNews.desktop"; }

}  // namespace

// Only values that differ from what the code treats as the emulator's own setting are written. If
// every set is refused or none is needed, the file is neither saved nor its folder made.
void writeEmulatorSettings(const CampaignSettings& campaign, const std::wstring& settingsFile) {
    const std::wstring section = L"setting";
    utility::IniFile ini;
    ini.load(settingsFile);  // keep what the emulator's installer wrote
    bool changed = false;
    auto set = [&](const wchar_t* key, const std::wstring& value) {
        // A refused key only leaves `changed` as it was; the other keys are still tried.
        if (ini.set(section, key, value))
            changed = true;
        else
            STEP_LOG("writeEmulatorSettings", L"setting %s refused", std::wstring(key));
    };
    if (!campaign.adShow) set(L"adshow", L"0");
    if (campaign.cleanModel) set(L"cleanmodel", L"1");
    // The entry is removed whether or not any key ends up written, because this does not depend on
    // `changed`.
    if (!campaign.adShow || campaign.cleanModel) {
        std::wstring entry = newsAutostartEntry();
        if (utility::ufile::exists(entry)) utility::ufile::removeFile(entry);
    }
    // -1 (unset) and 1 leave the key alone; only 0 writes "useroot".
    if (campaign.useRoot == 0) set(L"useroot", L"0");
    if (!campaign.runAppStore) set(L"runappstore", L"0");
    if (!campaign.title.empty()) set(L"title", campaign.title);
    if (!campaign.heapSize.empty()) set(L"heapsize", campaign.heapSize);
    if (!campaign.qqLink.empty()) set(L"qqlink", campaign.qqLink);
    if (!campaign.runApp.empty()) set(L"runapp", campaign.runApp);
    if (!changed) return;
    // Made here so saving also works for a caller whose settings folder does not exist yet; run
    // has already made it.
    utility::ufile::makeDir(utility::ufile::getParentDir(settingsFile));
    ini.save(settingsFile);
}

void InstallationJob::run() {
    STEP_LOG("_threadInsPlayer", L"install player param: %s", in_.parameters);
    for (const wchar_t* program : {L"qxplayer", L"qxmultiplayer", L"qxfaultdesk"}) {
        // Once cancelled, the remaining kills are skipped.
        if (!cancelled()) utility::process::killByName(program, kKillWaitMs);
    }
    // Only reported. runInstaller still runs, and the failed open then reports an errCreateProcess
    // event as well.
    if (!utility::ufile::exists(in_.installer)) sendEvent(L"download_installPlayerNotExit", in_.openId + L"_1");
    bool started = !cancelled() && runInstaller(in_.installer, in_.parameters);
    // After a cancel there are no extras and no onFinished, even if the installer was started.
    if (cancelled()) {
        STEP_LOG("_threadInsPlayer", L"installation step stopped; the emulator's installer is left to finish");
        return;
    }

    const CampaignSettings& campaign = in_.campaign;
    std::wstring dataFolder = utility::ufile::joinPath(in_.installPath, L"data");
    utility::ufile::makeDir(dataFolder);
    if (!campaign.launchImageH.empty())
        downloadExtra(campaign.launchImageH, utility::ufile::joinPath(dataFolder, L"launch_1920.jpg"));
    if (!campaign.launchImageV.empty())
        downloadExtra(campaign.launchImageV, utility::ufile::joinPath(dataFolder, L"launch_1080.jpg"));
    const std::wstring& icon = in_.shortcutIcon;
    if (!campaign.shortcutUrl.empty()) {
        if (icon.empty())
            STEP_LOG("_threadInsPlayer", L"unsafe shortcut name, icon skipped: %s", campaign.shortcutName);
        else
            downloadExtra(campaign.shortcutUrl, icon);
    }
    // Checked again because the downloads can take a while; a cancel during them leaves data.ini
    // untouched.
    if (cancelled()) return;
    writeEmulatorSettings(campaign, utility::ufile::joinPath(dataFolder, L"data.ini"));

    // The launcher is made only when the icon file was actually fetched.
    if (!campaign.shortcutName.empty() && !icon.empty() && utility::ufile::exists(icon))
        helper::disk::createPlayerLauncher(campaign.shortcutName, icon, in_.installPath, campaign.runApp);

    // `started` tells whether the installer process was created, not whether the installation
    // succeeded.
    post([this, started] {
        if (events_.onFinished) events_.onFinished(started);
    });
}

bool InstallationJob::start(utility::WorkerThread& worker) {
    NIMBARO_ASSERT_UI_THREAD();
    // The captured shared_ptr keeps the job alive while the worker runs. When the worker refuses
    // the task, it is released here.
    utility::Runable* task = utility::makeRunable([job = shared_from_this()] { job->run(); });
    if (worker.start(task)) return true;
    task->release();
    return false;
}

void InstallationJob::cancel() {
    NIMBARO_ASSERT_UI_THREAD();
    // The flag is raised first, then queued events are dropped, and then the transfer is stopped,
    // so downloadExtra's loop ends at its next test.
    cancelled_ = true;
    poster_.cancelAll();
    downloader_.stop();
}

// Up to three attempts, 200 ms apart. A cancel ends the attempts.
void InstallationJob::downloadExtra(const std::wstring& url, const std::wstring& file) {
    // Each failure sleeps, the last one too: three failed attempts cost the transfers plus 600 ms.
    for (int attempt = 0; attempt < 3 && !cancelled(); ++attempt) {
        if (downloader_.downloadToFile(url, file, nullptr)) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
}

bool InstallationJob::runInstaller(const std::wstring& installer, const std::wstring& parameters) {
    int error = 0;
    platform::ProgramFile program;
    bool usable = program.open(utility::wideToUtf8(installer));
    if (!usable && !program.refusal().empty())
        STEP_LOG("runInstaller", L"installer refused: %s", utility::utf8ToWide(program.refusal()));
    // With sha256Required set and no sha256 given, the file is refused before any hash is
    // computed.
    if (usable && in_.sha256Required && in_.sha256.empty()) {
        STEP_LOG("runInstaller", L"installer refused: no sha256 from a signed variant document");
        usable = false;
    }
    // An empty expected hash is skipped. Once usable is false, the remaining checks are skipped
    // too.
    for (auto [algorithm, expected] : {std::pair{"MD5", &in_.md5}, std::pair{"SHA256", &in_.sha256}}) {
        if (!usable || expected->empty()) continue;
        std::string actual = utility::digestHexOfProgram(algorithm, program);
        if (utility::equalsNoCase(actual, *expected)) continue;
        // Changed after its download's check, or bound by a hash that came later (a late variant document).
        STEP_LOG("runInstaller", L"installer not run: its %s does not match, expected %s, got %s",
                 utility::utf8ToWide(algorithm), utility::utf8ToWide(*expected), utility::utf8ToWide(actual));
        usable = false;
    }
    if (!usable) {
        // A refusal without an errno reports EPERM, giving a label such as
        // "<openId>_errCreateProcess_1" on Linux.
        error = program.error() != 0 ? program.error() : EPERM;
        sendEvent(L"download_installComplete", in_.openId + L"_errCreateProcess_" + std::to_wstring(error));
        return false;
    }
    platform::Process child =
        utility::process::create(installer, parameters, true, nullptr, &error, program.descriptor());
    if (!child.valid()) {
        sendEvent(L"download_installComplete", in_.openId + L"_errCreateProcess_" + std::to_wstring(error));
        return false;
    }
    // Waited for in short slices, so a cancel ends the wait at once. The installer itself is never cut
    // short: it is the user's installation, and it carries on after this process.
    platform::WaitResult result;
    for (uint32_t waited = 0;;) {
        // The slice is the rest of the budget when that is shorter: installWaitMs 250 gives slices
        // of 100, 100 and 50 ms. With 0, one wait(0) is made and then the loop ends.
        uint32_t slice = std::min(kStopCheckMs, in_.installWaitMs - waited);
        result = child.wait(slice);
        waited += slice;
        if (result.status != platform::WaitResult::Status::Timeout || waited >= in_.installWaitMs) break;
        if (cancelled()) {
            STEP_LOG("runInstaller", L"installer still running at exit, pid %d: left to finish", child.pid());
            // True because the process exists; no completion event is sent.
            return true;
        }
    }
    std::wstring label = in_.openId;
    // A timeout or a failed wait still returns true; only the event label differs.
    switch (result.status) {
        case platform::WaitResult::Status::Ended: break;
        case platform::WaitResult::Status::Timeout: label += L"_errWaitTimeout"; break;
        case platform::WaitResult::Status::Failed: label += L"_errWaitFailed"; break;
    }
    sendEvent(L"download_installComplete", label);
    return true;
}

void InstallationJob::sendEvent(const std::wstring& name, const std::wstring& label) const {
    if (in_.reporter) in_.reporter->sendEvent(L"ui", name, label);
}

void InstallationJob::post(std::function<void()> event) {
    // The task keeps the job alive until it has run or been dropped on the UI thread.
    poster_.post([self = shared_from_this(), event = std::move(event)] {
        // The test runs on the UI thread when the event is delivered, so events queued before
        // cancel() are dropped as well.
        if (!self->cancelled()) event();
    });
}
