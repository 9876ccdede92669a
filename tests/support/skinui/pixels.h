#pragma once
// Pixels as failure messages print them.
#include <cstdint>
#include <cstdio>
#include <string>

namespace toolkit_test {

// "#AARRGGBB".
inline std::string hex(uint32_t pixel) {
    char text[16];
    std::snprintf(text, sizeof text, "#%08X", pixel);
    return text;
}

}  // namespace toolkit_test
