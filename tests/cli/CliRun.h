#pragma once
// Running vorelin-cli as a user runs it, for the CLI's tests: a program of its own, in a folder of
// the test's own with the demo style in it, and its exit status and output kept.
#include "demo/DemoStyle.h"
#include "platform/FileIo.h"
#include "platform/Utf8Path.h"
#include "tests/support/TestSystem.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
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
    constexpr std::size_t LargestOutput = std::size_t{1} << 30; // the listing of a large style
    const auto bytes = ReadWholeFile(PathUtf8(path), LargestOutput);
    return std::string(bytes.begin(), bytes.end());
}

// vorelin-cli with exactly these arguments (no shell between) in folder, its output in files named
// after tag; addressSpace limits the memory the program may map. A program built with
// LeakSanitizer is given the suppressions of the MIDI libraries' own leaks, and does not list them.
inline ProgramRun CliProgram(const std::vector<std::string>& args, const fs::path& folder,
                             std::uint64_t addressSpace, const Environment& environment,
                             const std::string& tag = "") {
    ProgramRun program{.Program = VORELIN_CLI_PATH,
                       .Arguments = args,
                       .Folder = folder,
                       .Out = folder / ("stdout" + tag + ".txt"),
                       .Err = folder / ("stderr" + tag + ".txt"),
                       .AddressSpace = addressSpace,
                       .Variables = environment};
#ifndef _WIN32
    // Before the test's own variables, which are set after it and so win.
    if (std::getenv("LSAN_OPTIONS") == nullptr)
        program.Variables.emplace(program.Variables.begin(), "LSAN_OPTIONS",
                                  "suppressions=" VORELIN_LSAN_SUPPRESSIONS ":print_suppressions=0");
#endif
    return program;
}

// The status and the output of a program that has ended; what it did not write is empty.
inline CliRun Finished(int status, const ProgramRun& program) {
    CliRun run;
    run.Status = status;
    if (run.Status < 0)
        return run;
    std::error_code missing;
    if (!program.OutClosed && fs::is_regular_file(program.Out, missing))
        run.Out = ReadText(program.Out);
    run.Err = ReadText(program.Err);
    return run;
}

// Runs vorelin-cli to its end.
inline CliRun RunCli(const std::vector<std::string>& args, const fs::path& folder,
                     std::uint64_t addressSpace = UnlimitedAddressSpace,
                     const Environment& environment = {}) {
    const ProgramRun program = CliProgram(args, folder, addressSpace, environment);
    return Finished(RunProgram(program), program);
}

// vorelin-cli running while the test acts: started, then interrupted or waited for.
struct StartedCli {
    ProgramRun Program;
    RunningProgram Running;

    CliRun Finish() { return Finished(Running.Wait(), Program); }
};

inline StartedCli StartCli(const std::vector<std::string>& args, const fs::path& folder,
                           const Environment& environment, const std::string& tag) {
    StartedCli started{CliProgram(args, folder, UnlimitedAddressSpace, environment, tag), {}};
    started.Running = StartProgram(started.Program);
    EXPECT_TRUE(started.Running.Started());
    return started;
}

// Waits until the file is there, for at most a minute; whether it came.
inline bool WaitForFile(const fs::path& path) {
    constexpr auto Poll = std::chrono::milliseconds(2);
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    std::error_code ignored;
    while (!fs::exists(path, ignored)) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(Poll);
    }
    return true;
}

// The variable that makes a save of vorelin-cli wait, once its contents are complete, while the
// file it names is there (it makes the file when it begins to wait).
inline Environment HoldSaves(const fs::path& hold) {
    return {{"VORELIN_TEST_HOLD_SAVE", PathUtf8(hold)}};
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
             "-" + std::to_string(ProcessId()));
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        m_demo = Write("Demo.sty", DemoStyle());
    }
    void TearDown() override { fs::remove_all(m_folder); }

    std::string Write(const std::string& name, const Bytes& bytes) const {
        const std::string path = PathUtf8(m_folder / Utf8Path(name));
        WriteFileAtomically(path, bytes);
        return path;
    }
    CliRun Run(const std::vector<std::string>& args,
               std::uint64_t addressSpace = UnlimitedAddressSpace) const {
        return RunCli(args, m_folder, addressSpace);
    }
    CliRun Run(const std::vector<std::string>& args, const Environment& environment) const {
        return RunCli(args, m_folder, UnlimitedAddressSpace, environment);
    }
    // Started in the test's folder; tag keeps the output files of programs that run at once apart.
    StartedCli Start(const std::vector<std::string>& args, const Environment& environment,
                     const std::string& tag) const {
        return StartCli(args, m_folder, environment, tag);
    }
    // The CKF files in the test's folder and below.
    std::vector<std::string> CkfFiles() const {
        std::vector<std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(m_folder))
            if (entry.path().extension() == ".ckf")
                files.push_back(PathUtf8(entry.path().filename()));
        return files;
    }

    fs::path m_folder;
    std::string m_demo;
};

} // namespace vorelin::testing
