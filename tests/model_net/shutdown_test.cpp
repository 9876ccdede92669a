// The model goes away at any moment: a stop ends every worker for real and nothing is retried after it.
// Under the sanitizers a worker that outlived the model would be reported as a use after free.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include "model_fixture.h"
#include "net/vx_curl_downloader.h"
#include "platform/main_loop.h"
#include "utility/text_codec.h"

using namespace model_test;
using testing_support::patternBytes;
using testing_support::runUiUntil;

namespace {

using Clock = std::chrono::steady_clock;

class ModelShutdown : public ModelWithServer {
protected:
    void SetUp() override {
        ModelWithServer::SetUp();
        ConfigImp::instance()->setPlayer9();
        installDir = home.home() + "/Nimbaro/Nimbaro9/";
        model->setInstallPath(utility::utf8ToWide(installDir));
        model->setOpenId(L"12345");
        model->setEvents({.onDownloadFailed = [this] { ++results; }, .onDownloadSucceeded = [this] { ++results; }});
    }
    // Destroys the model and returns how long that took.
    std::chrono::milliseconds destroyModel() {
        auto before = Clock::now();
        model.reset();
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - before);
    }
    bool waitForRequests(const std::string& path, size_t count) {
        return runUiUntil([&] { return requestsTo(path) >= count; }, 20000);
    }

    std::string installDir;
    int results = 0;
};

// A stalled transfer in each of the model's workers; destroying the model ends it well inside the stall
// time-out (60 s) and leaves no half installer behind.
TEST_F(ModelShutdown, DestroyedWhileAWorkerHangsOnAStalledTransfer) {
    server.addFile("setup.bin", patternBytes(4 * 1024 * 1024));
    struct Case {
        const char* name;
        std::function<void()> start;
        const char* stalledPath;
    } cases[] = {
        {"configuration: variant document",
         [this] {
             server.setRoute("/player_files/en/tavrel", R"({"json": {"kvr9": {}}, "stall_after": 5})");
             model->setStartConfigurationFetch(true);
             model->initWithFileName(L"nimbaro9_en_12345_x", nullptr);
         },
         "/player_files/en/tavrel"},
        {"configuration: open-id document by libcurl",
         [this] {
             server.setRoute("/player_files/en/tavrel", R"({"json": {"kvr9": {"url": "https://h/x"}}})");
             server.setRoute("/player_files/openidconfig/12345.data", R"({"json": {"title": "t"}, "stall_after": 5})");
             model->setStartConfigurationFetch(true);
             model->initWithFileName(L"nimbaro9_en_12345_x", nullptr);
         },
         "/player_files/openidconfig/12345.data"},
        {"download: first client",
         [this] {
             server.setRoute("/setup.bin", R"({"stall_after": 65536})");
             model->setPlayerUrl(utility::utf8ToWide(server.url("/setup.bin")));
             model->startDownloadPlayer();
         },
         "/setup.bin"},
        {"download: libcurl after both attempts failed",
         [this] {
             server.setRoute("/setup.bin", R"({"fail_first": 2, "stall_after": 65536})");
             model->setPlayerUrl(utility::utf8ToWide(server.url("/setup.bin")));
             model->startDownloadPlayer();
         },
         "/setup.bin"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!model) {
            model = std::make_unique<DownloaderModel>();
            model->setStartConfigurationFetch(false);
            model->setInstallPath(utility::utf8ToWide(installDir));
            model->setOpenId(L"12345");
        }
        server.clearRoutes();
        size_t before = requestsTo(c.stalledPath);
        bool libcurlCase = std::string(c.name).find("libcurl after") != std::string::npos;
        c.start();
        ASSERT_TRUE(waitForRequests(c.stalledPath, before + (libcurlCase ? 3 : 1)));
        auto took = destroyModel();
        EXPECT_LT(took.count(), 5000) << "the stalled worker was not ended";
        EXPECT_FALSE(std::filesystem::exists(installDir + "Nimbaro")) << "no installer under its own name";
        // What arrived may stay as "Nimbaro.part" for the next start to continue; never under the name above.
    }
}

// The retry of the first client is where a stop used to be undone: the retry cleared it and libcurl, which
// nothing could stop, took over. A stop there ends the download with no further request.
TEST_F(ModelShutdown, StopDuringTheRetryStartsNoLibcurlFallback) {
    server.addFile("setup.bin", patternBytes(4 * 1024 * 1024));
    server.setRoute("/setup.bin", R"({"fail_first": 1, "stall_after": 65536})");
    model->setPlayerUrl(utility::utf8ToWide(server.url("/setup.bin")));
    model->startDownloadPlayer();
    ASSERT_TRUE(waitForRequests("/setup.bin", 2));  // the retry is receiving, then stalls
    auto before = Clock::now();
    model->stop();
    EXPECT_LT(Clock::now() - before, std::chrono::seconds(5));
    EXPECT_EQ(requestsTo("/setup.bin"), 2u) << "nothing is fetched after the stop";
    EXPECT_TRUE(log->contains(L"download stopped"));
    EXPECT_FALSE(log->contains(L"download by vxcurl"));
    platform::MainLoop::drain();
    EXPECT_EQ(results, 0) << "a stopped model reports nothing to the window";
    EXPECT_FALSE(std::filesystem::exists(installDir + "Nimbaro"));
}

// A job's step ran to its end, but the UI thread has not yet run what it posted: a stop in between drops
// it, so a stopped model hands nothing more to the window and a document on its way changes nothing.
TEST_F(ModelShutdown, WhatAJobPostedBeforeTheStopIsDropped) {
    server.addFile("setup.bin", patternBytes(64 * 1024));
    server.setRoute("/player_files/en/tavrel", R"({"json": {"kvr9": {"url": "https://h/from-the-document"}}})");
    const std::wstring installer = utility::utf8ToWide(server.url("/setup.bin"));
    struct Case {
        const char* name;
        std::function<void()> runStep;  // on this thread, to its end
        std::wstring addressAfter;
    } cases[] = {
        {"configuration", [this] { model->_threadGetPlayerUrl(); }, L""},
        {"download",
         [&] {
             model->setPlayerUrl(installer);
             model->_threadDownloadPlayer();
         },
         installer},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        model = std::make_unique<DownloaderModel>();
        model->setStartConfigurationFetch(false);
        model->setInstallPath(utility::utf8ToWide(installDir));
        model->setOpenId(L"12345");
        model->setEvents({.onDownloadFailed = [this] { ++results; }, .onDownloadSucceeded = [this] { ++results; }});
        c.runStep();
        model->stop();
        platform::MainLoop::drain();
        EXPECT_EQ(results, 0) << "a stopped model reports nothing to the window";
        EXPECT_EQ(model->getPlayerUrl(), c.addressAfter);
    }
    EXPECT_TRUE(std::filesystem::exists(installDir + "Nimbaro")) << "the download itself did run";
}

// A stopped model starts nothing new: no download, no installation, no configuration.
TEST_F(ModelShutdown, AStoppedModelStartsNothing) {
    server.addFile("setup.bin", patternBytes(64 * 1024));
    model->setPlayerUrl(utility::utf8ToWide(server.url("/setup.bin")));
    model->stop();
    model->startDownloadPlayer();
    model->startInstallPlayer();
    EXPECT_FALSE(model->downloadThreadStarted());
    EXPECT_FALSE(model->installThreadStarted());
    EXPECT_EQ(requestsTo("/setup.bin"), 0u);
}

}  // namespace
