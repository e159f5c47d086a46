#pragma once
// Running vorelin-cli as a user runs it, for the CLI's tests: a program of its own, in a folder of
// the test's own with the demo style in it, and its exit status and output kept.
#include "demo/DemoStyle.h"
#include "platform/FileIo.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace vorelin::testing {

using demo::Bytes;
using demo::DemoStyle;
namespace fs = std::filesystem;
using nlohmann::json;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool UnderAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool UnderAddressSanitizer = true;
#else
constexpr bool UnderAddressSanitizer = false;
#endif
#else
constexpr bool UnderAddressSanitizer = false;
#endif

constexpr int ExitOk = 0;
constexpr int ExitFailed = 1;
constexpr int ExitUsage = 2;

struct CliRun {
    int Status = -1;
    std::string Out;
    std::string Err;

    // Every line of the output as JSON; a line that does not parse fails the test.
    std::vector<json> Json() const {
        std::vector<json> values;
        std::size_t begin = 0;
        for (std::size_t end; (end = Out.find('\n', begin)) != std::string::npos; begin = end + 1) {
            json value = json::parse(Out.substr(begin, end - begin), nullptr, false);
            EXPECT_FALSE(value.is_discarded()) << "not JSON: " << Out.substr(begin, end - begin);
            values.push_back(std::move(value));
        }
        EXPECT_EQ(begin, Out.size()) << "output does not end with a line break";
        return values;
    }
};

inline std::string ReadText(const fs::path& path) {
    const auto bytes = ReadWholeFile(path.string());
    return std::string(bytes.begin(), bytes.end());
}

// Variables set in the program's environment, on top of the test's own.
using Environment = std::vector<std::pair<std::string, std::string>>;

// Runs vorelin-cli with exactly these arguments (no shell between) in folder; addressSpace limits
// the memory the program may map. A program built with LeakSanitizer is given the suppressions of
// the MIDI libraries' own leaks, and does not list them.
inline CliRun RunCli(const std::vector<std::string>& args, const fs::path& folder,
                     rlim_t addressSpace = RLIM_INFINITY, const Environment& environment = {}) {
    const std::string outPath = (folder / "stdout.txt").string();
    const std::string errPath = (folder / "stderr.txt").string();
    std::vector<std::string> words = {VORELIN_CLI_PATH};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    CliRun run;
    const pid_t child = ::fork();
    if (child == 0) {
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const rlimit limit{addressSpace, addressSpace};
        if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 || ::chdir(folder.c_str()) != 0 ||
            ::setrlimit(RLIMIT_AS, &limit) != 0)
            ::_exit(127);
        ::setenv("LSAN_OPTIONS", "suppressions=" VORELIN_LSAN_SUPPRESSIONS ":print_suppressions=0", 0);
        for (const auto& [name, value] : environment)
            ::setenv(name.c_str(), value.c_str(), 1);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child)
        return run;
    run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.Out = ReadText(outPath);
    run.Err = ReadText(errPath);
    return run;
}

inline bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class Cli : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder =
            fs::temp_directory_path() /
            ("vorelin-cli-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
             "-" + std::to_string(::getpid()));
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        m_demo = Write("Demo.sty", DemoStyle());
    }
    void TearDown() override { fs::remove_all(m_folder); }

    std::string Write(const std::string& name, const Bytes& bytes) const {
        const std::string path = (m_folder / name).string();
        WriteFileAtomically(path, bytes);
        return path;
    }
    CliRun Run(const std::vector<std::string>& args, rlim_t addressSpace = RLIM_INFINITY) const {
        return RunCli(args, m_folder, addressSpace);
    }
    CliRun Run(const std::vector<std::string>& args, const Environment& environment) const {
        return RunCli(args, m_folder, RLIM_INFINITY, environment);
    }
    // The CKF files in the test's folder and below.
    std::vector<std::string> CkfFiles() const {
        std::vector<std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(m_folder))
            if (entry.path().extension() == ".ckf")
                files.push_back(entry.path().filename().string());
        return files;
    }

    fs::path m_folder;
    std::string m_demo;
};

} // namespace vorelin::testing
