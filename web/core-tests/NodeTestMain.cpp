// GoogleTest's main for the core's tests under node: the tests that WebAssembly cannot run are
// left out, also when the command line gives a filter of its own.
#include <gtest/gtest.h>

#include <string>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    std::string filter = ::testing::GTEST_FLAG(filter);
    filter += filter.find('-') == std::string::npos ? "-" : ":";
    ::testing::GTEST_FLAG(filter) = filter + VORELIN_NODE_EXCLUDED_TESTS;
    return RUN_ALL_TESTS();
}
