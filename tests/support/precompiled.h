// Precompiled into every test target. Through a precompiled header GCC 12 no longer treats the standard
// library's headers as system headers and reports its false -Warray-bounds of std::string inside them;
// the pragmas keep those quiet for the lines of these headers only.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#include <gtest/gtest.h>
#pragma GCC diagnostic pop
