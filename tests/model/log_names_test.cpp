// Support people search the log by the name of the model's step: its records carry that name, not the
// name of a helper that happens to write them.
#include <gtest/gtest.h>

#include <cwchar>
#include <mutex>
#include <string>
#include <vector>

#include "common/log.h"
#include "model/config_imp.h"
#include "model/downloader_model.h"
#include "model/player_launcher.h"
#include "support/test_env.h"

namespace {

// One log call: the function name the logger passed in and the text of the record.
struct Record {
    std::string function;
    std::wstring text;
};

// The lock guards g_records, which both the sink and functionOf use.
std::mutex g_lock;
std::vector<Record> g_records;

// The sink ignores the int argument, because only the function name and the text are compared.
void recordSink(const char* function, int, const wchar_t* text) {
    std::lock_guard<std::mutex> g(g_lock);
    g_records.push_back({function, text});
}

class LogNames : public ::testing::Test {
protected:
    void SetUp() override {
        ConfigImp::instance()->reset();
        g_records.clear();
        // The records are cleared before the sink is installed, so only this test's records are
        // searched.
        common::setLogSink(&recordSink);
    }
    void TearDown() override {
        // The sink is removed before the reset, so records from TearDown are never collected.
        common::setLogSink(nullptr);
        ConfigImp::instance()->reset();
    }
    // The function of the first record whose text starts with `prefix`, or "(none)".
    static std::string functionOf(const std::wstring& prefix) {
        std::lock_guard<std::mutex> g(g_lock);
        for (const Record& r : g_records) {
            // Only the first record with the prefix counts, so "runPlayer no amdin" matches before
            // the later record "runPlayer no amdin error 3".
            if (r.text.rfind(prefix, 0) == 0) return r.function;
        }
        return "(none)";
    }
    testing_support::IsolatedHome home_;
};

TEST_F(LogNames, RecordsCarryTheNameOfTheModelsStep) {
    {
        DownloaderModel model;
        // The configuration fetch is turned off, so initWithFileName writes only the records that
        // come from parsing its two arguments.
        model.setStartConfigurationFetch(false);
        model.initWithFileName(L"nimbaro9_en_12345_x", L"name=G|package=com.g|apkurl=https://h/g.apk");
    }
    PlayerLaunchHooks hooks;
    hooks.isRoot = [] { return true; };
    // The desktop-user launch returns 3, which the record "runPlayer no amdin error 3" must carry.
    hooks.startAsDesktopUser = [](const std::string&, const std::vector<std::string>&) { return 3; };
    hooks.shell = [](const std::wstring&, const std::wstring&, bool, bool) { return true; };
    EXPECT_TRUE(runPlayer(L"/home/u/Nimbaro/Nimbaro9/", L"", hooks));

    struct Case {
        const wchar_t* text;
        const char* function;
    } cases[] = {
        {L"DownloaderModel exe filename= ", "DownloaderModel::init"},
        {L"type: nimbaro9", "DownloaderModel::init"},
        {L"model. type: nimbaro9", "DownloaderModel::init"},
        {L"openid is 12345", "DownloaderModel::init"},
        {L"cmdline is G, com.g", "DownloaderModel::init"},
        {L"read from reg: path is ", "DownloaderModel::_calcInstallPath"},
        {L"get install path from MaxFreeSpace: ", "DownloaderModel::_calcInstallPath"},
        {L"runPlayer no amdin", "DownloaderModel::runPlayer"},
        {L"runPlayer no amdin error 3", "DownloaderModel::runPlayer"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(functionOf(c.text), c.function) << std::string(c.text, c.text + wcslen(c.text));
}

}  // namespace
