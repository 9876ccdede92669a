#include "app/download_impl.h"

#include <utility>

#include "app/silent_installer.h"
#include "common/log.h"
#include "model/downloader_model.h"
#include "model/instance_identity.h"
#include "net/vx_curl_downloader.h"
#include "platform/main_loop.h"
#include "platform/system.h"
#include "platform/window.h"
#include "skinui/core/paint_manager.h"
#include "skinui/resources/embedded_skin.h"
#include "skinui/resources/resource_module.h"
#include "ui/main_frame.h"
#include "utility/process.h"
#include "utility/strings.h"
#include "utility/text_codec.h"
#include "utility/ufile.h"

namespace {
constexpr unsigned kSkinArchiveId = 129;
}

std::wstring analyticsOptOut(const std::optional<std::string>& doNotTrack, const wchar_t* commandLine) {
    if (doNotTrack && !doNotTrack->empty() && *doNotTrack != "0")
        return L"DO_NOT_TRACK=" + utility::utf8ToWide(*doNotTrack);
    std::wstring value;
    if (utility::lookup(parseCommandLineKeys(commandLine), L"analytics", value) && value == L"0") return L"analytics=0";
    return {};
}

DownloadImpl::DownloadImpl() = default;
DownloadImpl::~DownloadImpl() = default;

bool DownloadImpl::entrance(const std::wstring& commandLine, bool skinOverrides) {
    silent_ = isSilentCommandLine(commandLine.c_str());
    DownloaderModel* model = DownloaderModel::instance();
    if (model->popupExistPwnd()) {
        NLOG(L"It's exist");
        if (silent_) SilentInstaller::report(L"another installer is running");
        return false;
    }
    if (!silent_) {
        // The display first: opening it sets GDK_GL in the environment for a moment, which no other thread
        // may read meanwhile. Then the fonts' set-up, on Pango's thread beside the rest of the start.
        platform::initWindowing(false);
        SkinUI::CPaintManagerUI::StartFontSetUp();
    }
    if (std::wstring reason = analyticsOptOut(platform::environment("DO_NOT_TRACK"), commandLine.c_str());
        !reason.empty())
        model->optOutOfAnalytics(reason);
    NLOG(L"path %s", utility::ufile::getModuleDir());
    VxCurlDownloader::globalInit();
    // The window's first frame comes before the network: on a small machine the configuration fetch and
    // the first event (resolver, TLS and trust store set-up on their workers) took the CPU it needed.
    model->setDeferConfigurationFetch(!silent_);
    model->init(commandLine.c_str());

    // The toolkit: this executable with its skin archive, the UI language, a "skin" folder beside the
    // executable when there is one, then the archive and its string table.
    static SkinUI::CResourceModule module(utility::utf8ToWide(platform::executablePath()));
    module.AddResource(L"ZIPRES", SkinUI::ResourceIdName(kSkinArchiveId), SkinUI::EmbeddedSkinArchive());
    SkinUI::CPaintManagerUI::SetInstance(&module);
    SkinUI::CPaintManagerUI::SetCurrentLanguage(model->getLocale(), L"en_US");
    std::wstring besideUs = SkinUI::CPaintManagerUI::GetInstancePath() + L"skin";
    if (skinOverrides)
        SkinUI::CPaintManagerUI::SetResourcePath(besideUs);
    else if (utility::ufile::exists(besideUs))
        // In a shared folder anyone could have put it there, with texts of their choosing.
        NLOG(L"skin folder beside the executable ignored: %s", besideUs);
    SkinUI::CPaintManagerUI::LoadSkinArchive(kSkinArchiveId, L"multi_language.tsv");

    if (silent_) {
        silentRun_ = std::make_unique<SilentInstaller>(*model);
        silentRun_->start();
    } else {
        showMainFrame();
    }
    ipc_.create(kInstanceName, this);
    if (silent_) {
        model->sendEvent(L"download_run", model->getOpenId());
    } else {
        // A window that never paints (no display answering, never mapped) still gets its configuration.
        firstFrameFallback_ = platform::MainLoop::addTimer(kFirstFrameWaitMs, [this] { startNetwork(); });
    }
    return true;
}

void DownloadImpl::startNetwork() {
    if (networkStarted_) return;
    networkStarted_ = true;
    platform::MainLoop::removeTimer(std::exchange(firstFrameFallback_, 0));
    DownloaderModel* model = DownloaderModel::instance();
    NLOG(L"first frame shown, starting the network");
    model->sendEvent(L"download_run", model->getOpenId());
    model->fetchConfiguration();
}

void DownloadImpl::showMainFrame() {
    NLOG(L"create main");
    CMainFrame::showMain(*DownloaderModel::instance(), [this] { startNetwork(); });
}

int DownloadImpl::onHandleWindowIPC(unsigned message, uintptr_t, intptr_t) {
    NLOG(L"onHandleWindowIPC, msg = %d", message);
    if (message != kIpcShowMainWindow) return 0;
    // A silent installation has no window to show: opening one would keep it from ever ending.
    if (silent_) {
        NLOG(L"silent installation: no window to show");
        return 0;
    }
    showMainFrame();
    return 0;
}

int DownloadImpl::exitCode() const {
    if (!silent_) return 0;
    return silentRun_ ? silentRun_->exitCode() : SilentInstaller::kAnotherInstance;
}

void DownloadImpl::exitCleanup() {
    // Too late for the network: a first frame still queued must not start it.
    networkStarted_ = true;
    platform::MainLoop::removeTimer(std::exchange(firstFrameFallback_, 0));
    // The window's game-package step and its hold on the model end before the model stops.
    CMainFrame::closeMain();
    // The silent run's game-package step, likewise.
    if (silentRun_) silentRun_->stop();
    DownloaderModel::instance()->stop();
    // Destruction sends the analytics events still queued (a bounded wait) and ends the reporter's worker,
    // so no transfer is left when the transfer library is torn down below.
    DownloaderModel::destroyInstance();
    utility::process::killByName(L"vxcurl", 2000);
    VxCurlDownloader::globalCleanup();
}
