#pragma once
// Download results are labelled "<campaign>_<seconds>", the seconds rounded up to a multiple of 30. A test
// cannot fix how long a transfer takes, only bound it: the label must be well formed and fit the bounds.
#include <gtest/gtest.h>

#include <cstdint>
#include <regex>
#include <string>

namespace model_test {

inline int64_t roundedUpSeconds(int64_t ms) { return (ms / 1000 + 29) / 30 * 30; }

// The product timed the transfer somewhere between minMs and maxMs (as the test saw it).
inline ::testing::AssertionResult isDurationLabel(const std::string& label, const std::string& campaign, int64_t minMs,
                                                  int64_t maxMs) {
    std::smatch m;
    if (!std::regex_match(label, m, std::regex(R"((.*)_(\d{1,9}))")) || m[1] != campaign)
        return ::testing::AssertionFailure() << '"' << label << "\" is not " << campaign << "_<seconds>";
    int64_t seconds = std::stoll(m[2]);
    if (seconds % 30 != 0) return ::testing::AssertionFailure() << label << ": seconds not a multiple of 30";
    int64_t low = roundedUpSeconds(minMs), high = roundedUpSeconds(maxMs);
    if (seconds < low || seconds > high)
        return ::testing::AssertionFailure() << label << ": expected " << low << ".." << high << " for a transfer of "
                                             << minMs << ".." << maxMs << " ms";
    return ::testing::AssertionSuccess();
}

}  // namespace model_test
