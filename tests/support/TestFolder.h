#pragma once
// A folder of the test's own for the tests that read and save files: empty before each test,
// removed after it, and named after the test and the process, so that tests run at once never
// share one. Names in it are UTF-8, as the program's paths are.
#include "platform/Utf8Path.h"
#include "tests/support/TestSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace vorelin::testing {

class TestFolder : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir =
            std::filesystem::temp_directory_path() / ("vorelin-" + std::string(info->test_suite_name()) +
                                                      "-" + std::to_string(ProcessId()) + "-" + info->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // The path of name (UTF-8, relative to the folder), as the program takes it.
    std::string PathOf(const std::string& name) const { return PathUtf8(dir / Utf8Path(name)); }
    // Every name in the folder and below, sorted, with '/' between folders: a temporary file
    // left behind shows here.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
            names.push_back(PathUtf8(std::filesystem::relative(entry.path(), dir).generic_u8string()));
        std::sort(names.begin(), names.end());
        return names;
    }
    void WriteOld(const std::string& name, const std::string& text) const {
        std::ofstream(dir / Utf8Path(name), std::ios::binary) << text;
    }
    std::string ReadBack(const std::string& name) const {
        std::ifstream file(dir / Utf8Path(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }

    std::filesystem::path dir;
};

} // namespace vorelin::testing
