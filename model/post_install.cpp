/*
 * Turns the first package record and the file name's package into one post-install step. When that
 * step starts the emulator with arguments, it also builds the parameter text.
 */
#include "model/post_install.h"

#include "utility/process.h"

PostInstallAction decidePostInstall(const std::vector<AppPackageInfo>& apps, const std::wstring& packageName) {
    PostInstallAction action;
    // With no records, a package from the file name still starts the emulator on it; otherwise
    // nothing is handed over.
    if (apps.empty()) {
        action.kind =
            packageName.empty() ? PostInstallAction::Kind::Finish : PostInstallAction::Kind::RunPlayerWithPackage;
        return action;
    }
    const AppPackageInfo& r = apps.front();
    const std::wstring head = L"apk=" + r.localFile + L"|show=true|package=" + r.packageName;
    // Precedence runs as follows: an app-store record, then a game id, then a record with no
    // package name or with a download address, which goes to the game-package step. Only a bare
    // package name starts the emulator on it directly.
    if (r.fromAppStore) {
        // The app-store extras are joined by ";", the separator that isSafeArgumentValue also
        // refuses for app-store entries.
        std::wstring q = r.downloadUrl + L";S.package=" + r.packageName + L";S.appname=" + r.gameName + L";S.appicon=" +
                         r.sltUrl + L";S.appsize=96";
        action.kind = PostInstallAction::Kind::RunPlayer;
        action.parameters = head + L"|downloadapkurl=" + q;
    } else if (!r.gameId.empty()) {
        action.kind = PostInstallAction::Kind::RunPlayer;
        action.parameters = head + L"|downloadgameid=" + r.gameId;
    } else if (r.packageName.empty() || !r.downloadUrl.empty()) {
        action.kind = PostInstallAction::Kind::GamePackages;
    } else {
        action.kind = PostInstallAction::Kind::RunPlayer;
        action.parameters = head + L"|downloadpackage=" + r.packageName;
    }
    // One argument for the emulator, whatever blanks or quotes the game's names hold.
    if (!action.parameters.empty()) action.parameters = utility::process::quoteArgument(action.parameters);
    return action;
}
