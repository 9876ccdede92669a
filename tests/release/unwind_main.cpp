// Exceptions in a program linked like the release executable (static C++ run-time and libgcc, frame lookup of
// cmake/portable): thrown in the program, and thrown through the C frames of a shared library. A lookup
// that found the wrong object or no unwind table ends the program in std::terminate instead.
#include <cstdio>
#include <stdexcept>
#include <string>

extern "C" void release_call_back(void (*callback)(void));

namespace {

[[gnu::noinline]] void throwHere(int depth) {
    if (depth == 0) throw std::runtime_error("in the program");
    throwHere(depth - 1);
}

extern "C" void throwFromCallback() { throw std::runtime_error("through the library"); }

}  // namespace

int main() {
    int caught = 0;
    for (int round = 0; round < 3; ++round) {
        try {
            throwHere(5);
        } catch (const std::runtime_error& e) {
            caught += std::string(e.what()) == "in the program";
        }
        try {
            release_call_back(throwFromCallback);
        } catch (const std::runtime_error& e) {
            caught += std::string(e.what()) == "through the library";
        }
    }
    std::printf("caught %d of 6\n", caught);
    return caught == 6 ? 0 : 1;
}
