// The real installer window under a Wayland compositor: weston's headless back-end with its software
// renderer, whose screenshots show what the window drew.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <set>

#include "app/installer_run.h"
#include "desktop/ico_fixture.h"
#include "support/child_process.h"
#include "support/test_env.h"
#include "support/test_server.h"

using namespace testing_support;

namespace {

constexpr uint32_t kBackground = 0xFF204060;

struct Shot {
    int differing = 0;   // pixels other than the background
    size_t colours = 0;  // distinct colours among them, counted up to 64
};

// Takes a screenshot of the compositor's output and compares it with the plain background.
std::optional<Shot> screenshot(const std::string& folder, const std::map<std::string, std::optional<std::string>>& env,
                               std::string* keptAs = nullptr) {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    if (runProgram({"/bin/sh", "-c", "cd '" + folder + "' && exec weston-screenshooter"}, env, 20000) !=
        std::optional<int>(0))
        return std::nullopt;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        if (e.path().extension() != ".png") continue;
        cairo_surface_t* s = cairo_image_surface_create_from_png(e.path().c_str());
        std::optional<Shot> shot;
        if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
            shot = Shot{};
            std::set<uint32_t> colours;
            cairo_surface_flush(s);
            int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
            for (int y = 0; y < h; ++y) {
                auto row = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s) +
                                                             y * cairo_image_surface_get_stride(s));
                for (int x = 0; x < w; ++x) {
                    if ((row[x] | 0xFF000000) == kBackground) continue;
                    ++shot->differing;
                    if (colours.size() < 64) colours.insert(row[x]);
                }
            }
            shot->colours = colours.size();
        }
        cairo_surface_destroy(s);
        if (keptAs) std::filesystem::copy_file(e.path(), *keptAs, std::filesystem::copy_options::overwrite_existing);
        return shot;
    }
    return std::nullopt;
}

TEST(WaylandWindow, TheMainWindowMapsAndPaintsUnderAHeadlessCompositor) {
    if (!std::filesystem::exists("/usr/bin/weston") || !std::filesystem::exists("/usr/bin/weston-screenshooter"))
        GTEST_SKIP() << "weston is not installed (scripts/setup.sh installs it)";
    TempDir runtime;
    ::chmod(runtime.path().c_str(), 0700);
    writeFile(runtime.file("weston.ini"),
              "[core]\nidle-time=0\n[shell]\nbackground-color=0xff204060\npanel-position=none\nlocking=false\n"
              "animation=none\nstartup-animation=none\n");
    std::map<std::string, std::optional<std::string>> westonEnv{
        {"XDG_RUNTIME_DIR", runtime.path()}, {"WAYLAND_DISPLAY", std::nullopt}, {"DISPLAY", std::nullopt}};
    ChildProcess weston(
        {"/usr/bin/weston", "--backend=headless-backend.so", "--use-pixman", "--width=1024", "--height=768",
         "--socket=nimbaro-wl", "--idle-time=0", "--debug", "--config=" + runtime.file("weston.ini")},
        westonEnv, runtime.path());
    ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(runtime.file("nimbaro-wl")); }))
        << readFile(runtime.file("stderr.txt"));
    auto clientEnv = westonEnv;
    clientEnv["WAYLAND_DISPLAY"] = "nimbaro-wl";
    std::string shots = runtime.file("shots");
    // The shell draws its background a moment after the compositor starts.
    std::optional<Shot> before;
    ASSERT_TRUE(waitUntil([&] {
        before = screenshot(shots, clientEnv);
        return before && before->differing < 100;
    })) << "no screenshot of the plain background: "
        << (before ? std::to_string(before->differing) + " pixels differ" : "weston allows no screenshot");

    TestServer server;
    ASSERT_TRUE(server.ok());
    BuildTreeHome home;
    auto env = home.env(server.writeDeploymentFile());
    // The installer keeps its own runtime folder; the compositor's socket is named by its full path.
    env["WAYLAND_DISPLAY"] = runtime.file("nimbaro-wl");
    env["DISPLAY"] = std::nullopt;
    env["GDK_BACKEND"] = "wayland";
    env["NO_AT_BRIDGE"] = "1";
    env["GSETTINGS_BACKEND"] = "memory";
    env["GIO_USE_VFS"] = "local";
    env["GDK_SCALE"] = "1";
    std::string exe = copyInstaller(home.path(), "nimbaro9_en_12345_x");
    ChildProcess installer({exe}, env, home.path());
    ASSERT_TRUE(waitUntil([&] { return home.log().find("create main") != std::string::npos; })) << home.log();

    // The window is on the screen once a screenshot holds a sizeable, many-coloured area that is not the
    // background: an unmapped window shows nothing, an unpainted one no skin.
    std::string kept = std::string(NIMBARO_SCREENSHOT_DIR) + "/wayland-main-window.png";
    std::optional<Shot> shot;
    bool shown = waitUntil(
        [&] {
            shot = screenshot(shots, clientEnv, &kept);
            return shot && shot->differing > 200 * 150 && shot->colours >= 16;
        },
        30000);
    EXPECT_TRUE(shown) << "differing pixels " << (shot ? shot->differing : -1) << ", colours "
                       << (shot ? shot->colours : 0) << "; see " << kept << "\n"
                       << readFile(home.path() + "/stderr.txt") << home.log();

    installer.signal(SIGTERM);
    EXPECT_EQ(installer.wait(10000), std::optional<int>(0)) << home.log();
}

}  // namespace
