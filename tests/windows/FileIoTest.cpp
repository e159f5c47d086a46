// Reading and saving whole files on Windows: names in any script, what is refused before it is
// read, and saves that fail leaving the folder as it was.
#include "platform/FileIo.h"
#include "platform/Utf8Path.h"
#include "tests/support/TestSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace vorelin;
namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

class FileIoTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() /
              ("vorelin-fileio-" + std::to_string(vorelin::testing::ProcessId()) + "-" + info->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string PathOf(const std::string& name) const { return PathUtf8(dir / Utf8Path(name)); }
    // Every name in the folder, in UTF-8: a temporary file left behind shows here.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(dir))
            names.push_back(PathUtf8(fs::relative(entry.path(), dir).generic_u8string()));
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir;
};

// Each name is saved, replaced and read back under exactly its own letters.
TEST_F(FileIoTest, NamesInAnyScriptAreKeptWhole) {
    const std::string names[] = {
        "Zoük ñ.ckf",
        "Ελληνικά.ckf",
        "日本語のスタイル.ckf",
        "Piano 🎹.ckf", // a letter outside the first 65536: two UTF-16 units
        std::string(60, 'a') + std::string(190 / 2, 'x') + "ü.ckf", // long, its temporary name cut
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        const std::string path = PathOf(name);

        WriteFileAtomically(path, {'o', 'l', 'd'});
        WriteFileAtomically(path, {'n', 'e', 'w'});

        EXPECT_EQ(ReadWholeFile(path), (Bytes{'n', 'e', 'w'}));
        EXPECT_EQ(Entries(), std::vector<std::string>{name});
    }
}

TEST_F(FileIoTest, ALongNameOfNonAsciiLettersCanBeReplaced) {
    // 120 letters of two UTF-8 bytes each: the temporary name is cut between letters, never inside one.
    std::string name;
    for (int i = 0; i < 120; ++i)
        name += "ü";
    const std::string path = PathOf(name);
    WriteFileAtomically(path, {1});
    WriteFileAtomically(path, {2});
    EXPECT_EQ(ReadWholeFile(path), Bytes{2});
    EXPECT_EQ(Entries(), std::vector<std::string>{name});
}

TEST_F(FileIoTest, ReadRefusesWhatCannotBeAStyle) {
    fs::create_directories(dir / "styles.sty");
    std::ofstream(dir / "big.sty", std::ios::binary) << std::string(101, 'x');
    const struct {
        const char* Name;
        std::string Path;
        std::size_t MaxBytes;
        const char* Reason;
    } cases[] = {
        {"a folder", PathOf("styles.sty"), DefaultMaxFileBytes, "a folder, not a file"},
        {"a device", "NUL", DefaultMaxFileBytes, "a device, not a file"},
        {"over the limit", PathOf("big.sty"), 100, "larger than 100 bytes"},
        {"not UTF-8", PathUtf8(dir) + "\\caf\xE9.sty", DefaultMaxFileBytes, "the name is not valid UTF-8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        try {
            ReadWholeFile(c.Path, c.MaxBytes);
            ADD_FAILURE() << "no FileError";
        } catch (const FileError& error) {
            EXPECT_EQ(error.Path(), c.Path);
            EXPECT_EQ(error.Reason(), c.Reason);
        }
    }
}

// A save that fails throws FileError with the target's path and leaves the folder exactly as it
// was: the old file's content, no new file and no temporary file.
TEST_F(FileIoTest, FailedSaveChangesNothing) {
    const struct {
        const char* Name;
        std::string Target; // relative to the test folder
        void (*Prepare)(const fs::path& folder);
    } cases[] = {
        {"missing folder", "missing/Demo.ckf", [](const fs::path&) {}},
        {"parent is a file", "file/Demo.ckf",
         [](const fs::path& folder) { std::ofstream(folder / "file", std::ios::binary) << "old contents"; }},
        {"folder in the way", "Demo.ckf",
         [](const fs::path& folder) { fs::create_directories(folder / "Demo.ckf" / "inside"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        c.Prepare(dir);
        const std::vector<std::string> before = Entries();
        const std::string path = PathOf(c.Target);

        try {
            WriteFileAtomically(path, {1, 2, 3});
            ADD_FAILURE() << "no FileError";
        } catch (const FileError& error) {
            EXPECT_EQ(error.Path(), path);
            EXPECT_FALSE(error.Reason().empty());
        }

        EXPECT_EQ(Entries(), before);
        if (fs::is_regular_file(dir / "file")) {
            EXPECT_EQ(ReadWholeFile(PathOf("file")),
                      (Bytes{'o', 'l', 'd', ' ', 'c', 'o', 'n', 't', 'e', 'n', 't', 's'}));
        }
    }
}

TEST_F(FileIoTest, ADeviceIsNeverReplaced) {
    try {
        WriteFileAtomically("NUL", {1, 2, 3});
        ADD_FAILURE() << "no FileError";
    } catch (const FileError& error) {
        EXPECT_EQ(error.Reason(), "a device, not a file");
    }
}

} // namespace
