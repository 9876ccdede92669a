/*
 * Starts, waits for and stops other programs through the platform layer, turning wide strings into
 * a UTF-8 platform::SpawnRequest whose parameter text is split into arguments. create and execute
 * both go through createChild, which logs under create's name and reports the spawn error through
 * an int. Error values are 0 on success, otherwise the platform's error number. openUrl passes
 * only http and https addresses on, and killByName reduces the platform's kill counts to one
 * answer.
 */
#include "utility/process.h"

#include <cerrno>

#include "common/log.h"
#include "utility/strings.h"
#include "utility/text_codec.h"

namespace utility::process {

namespace {

// A programFd of -1 means the program is found by `file`; a descriptor at or above 0 is passed
// through for the platform to start instead.
platform::SpawnRequest request(const std::wstring& file, const std::wstring& parameters, int programFd = -1) {
    platform::SpawnRequest r;
    r.programFd = programFd;
    r.program = wideToUtf8(file);
    r.args = platform::splitCommandLine(wideToUtf8(parameters));
    return r;
}

// execute goes through here too; its lines belong to create, as they would if execute called create.
constexpr const char* kCreate = "utility::process::create";

// `err` always receives the spawn result; `processId` is written only when the child is valid.
platform::Process createChild(const std::wstring& file, const std::wstring& parameters, bool show, uint32_t* processId,
                              int& err, int programFd = -1) {
    common::log(kCreate, __LINE__, L"createProcess filename = [%s], param = [%s], show = %d", file, parameters,
                int(show));
    platform::Process child = platform::spawnProcess(request(file, parameters, programFd), &err);
    if (!child.valid()) {
        common::log(kCreate, __LINE__, L"createProcess failed!!! lastError = %d", err);
        return child;
    }
    if (processId) *processId = uint32_t(child.pid());
    return child;
}

}  // namespace

std::wstring quoteArgument(const std::wstring& argument, bool always) {
    return utf8ToWide(platform::quoteCommandLineArgument(wideToUtf8(argument), always));
}

// `runAs` and `show` only reach the log; the start itself is the same for every value.
bool shell(const std::wstring& file, const std::wstring& parameters, bool runAs, bool show) {
    NLOG(L"shell filename = [%s], param = [%s], runas = %d, show = %d", file, parameters, int(runAs), int(show));
    // Zero from runDetached means the program was started; anything else is its error number.
    int err = platform::runDetached(request(file, parameters));
    NLOG(L"shellEx ret . lastError = %d", err);
    if (err == 0) return true;
    NLOG(L"shellEx failed!!! lastError = %d", err);
    return false;
}

platform::Process create(const std::wstring& file, const std::wstring& parameters, bool show, uint32_t* processId,
                         int* lastError, int programFd) {
    int err = 0;
    platform::Process child = createChild(file, parameters, show, processId, err, programFd);
    if (lastError) *lastError = err;
    // errno is set even on success, so it reads 0 after a good start rather than a value left from
    // earlier calls.
    errno = err;
    return child;
}

bool execute(const std::wstring& file, const std::wstring& parameters, bool show, uint32_t timeoutMs) {
    int err = 0;
    platform::Process child = createChild(file, parameters, show, nullptr, err);
    if (!child.valid()) {
        NLOG(L"execute failed!!! last error = %d", err);
        return false;
    }
    // With no time-out the handle is dropped at once and the start alone counts as success.
    if (timeoutMs == 0) return true;
    bool result = false;
    platform::WaitResult waited = child.wait(timeoutMs);
    // Only an ended child with exit code 0 sets the result; a time-out or a failed wait keeps it
    // false.
    switch (waited.status) {
        case platform::WaitResult::Status::Ended:
            result = waited.exitCode == 0;
            NLOG(L"execute exitcode = %d lastError = %d", waited.exitCode, 0);
            break;
        case platform::WaitResult::Status::Timeout: NLOG(L"execute timeout!!!"); break;
        case platform::WaitResult::Status::Failed: NLOG(L"execute failed!!! lastError = %d", waited.error); break;
    }
    return result;
}

bool isWebAddress(const std::wstring& address) {
    for (std::wstring_view scheme : {std::wstring_view(L"http://"), std::wstring_view(L"https://")})
        if (address.size() > scheme.size() && equalsNoCase(std::wstring_view(address).substr(0, scheme.size()), scheme))
            return true;
    return false;
}

int openUrl(const std::wstring& address) {
    // The address may come from the network: a file or another scheme would let a server open local things.
    if (!isWebAddress(address)) {
        NLOG(L"openUrl refused: only http and https addresses go to the browser: %s", address);
        return 0;
    }
    int err = platform::openUrl(wideToUtf8(address));
    if (err == 0) return 1;
    NLOG(L"openUrl failed!!! lastError = %d", err);
    return 0;
}

bool killByName(const std::wstring& name, uint32_t timeoutMs) {
    NLOG(L"killByName name = [%s]", name);
    platform::KillResult r = platform::killProcessesByName(wideToUtf8(name), timeoutMs);
    NLOG(L"killByName found = %d, killed = %d, remaining = %d, lastError = %d", r.found, r.killed, r.remaining,
         r.error);
    // Success needs every found process killed and none left; with none found all counts are 0 and
    // the answer is true.
    return r.killed == r.found && r.remaining == 0;
}

}  // namespace utility::process
