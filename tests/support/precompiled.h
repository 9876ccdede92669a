// Precompiled once into the test support library and reused by every test target.
#include <gtest/gtest.h>
