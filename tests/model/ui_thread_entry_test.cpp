// The model and its jobs are UI-thread objects: builds with asserts (the sanitizer builds among them) stop
// a worker that enters them.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>

#include "model/configuration_job.h"
#include "model/downloader_model.h"
#include "model/game_package_job.h"
#include "model/installation_job.h"
#include "model/installer_download_job.h"
#include "platform/main_loop.h"
#include "support/test_env.h"
#include "utility/ui_dispatcher.h"

namespace {

#ifndef NDEBUG
TEST(ModelUiThreadDeathTest, EveryEntryPointStopsAWorker) {
    // The "threadsafe" style re-runs the test binary for each death check, which gtest needs when
    // the process has other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    testing_support::IsolatedHome home;
    utility::initRuntime();
    platform::MainLoop::drain();  // this thread runs the UI

    DownloaderModel model;
    model.setStartConfigurationFetch(false);
    // Empty Inputs and Events are enough here because every case is expected to stop at the thread
    // check.
    auto configuration = std::make_shared<ConfigurationJob>(ConfigurationJob::Inputs{}, ConfigurationJob::Events{});
    auto download =
        std::make_shared<InstallerDownloadJob>(InstallerDownloadJob::Inputs{}, InstallerDownloadJob::Events{});
    auto installation = std::make_shared<InstallationJob>(InstallationJob::Inputs{}, InstallationJob::Events{});
    auto packages = std::make_shared<GamePackageJob>(GamePackageJob::Events{});
    utility::WorkerThread worker;
    struct Case {
        const char* name;
        std::function<void()> call;
    } cases[] = {
        {"fetchConfiguration", [&] { model.fetchConfiguration(); }},
        {"loadLanguageBundle", [&] { model.loadLanguageBundle(L"en_US"); }},
        {"startDownloadPlayer", [&] { model.startDownloadPlayer(); }},
        {"startInstallPlayer", [&] { model.startInstallPlayer(); }},
        {"stop", [&] { model.stop(); }},
        {"ConfigurationJob::start", [&] { configuration->start(worker); }},
        {"ConfigurationJob::cancel", [&] { configuration->cancel(); }},
        {"InstallerDownloadJob::start", [&] { download->start(worker); }},
        {"InstallerDownloadJob::cancel", [&] { download->cancel(); }},
        {"InstallationJob::start", [&] { installation->start(worker); }},
        {"InstallationJob::cancel", [&] { installation->cancel(); }},
        {"GamePackageJob::start", [&] { packages->start(worker, {}, L""); }},
        {"GamePackageJob::cancel", [&] { packages->cancel(); }},
    };
    for (const auto& c : cases) {
        // Each entry point is called from a new std::thread. If a call passes without the check
        // firing, the thread just returns and the failure is reported under that case's name.
        EXPECT_DEATH(std::thread(c.call).join(), "UI object used off the UI thread") << c.name;
    }
}
#endif

}  // namespace
