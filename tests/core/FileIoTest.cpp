// Reading and saving whole files on every system: names in any script, what cannot be a style is
// refused before it is read, and failures that leave everything as it was. What only one system
// has is tested in tests/posix and tests/windows.
#include "platform/FileIo.h"
#include "demo/StyleBuilder.h"
#include "style/StyleLoader.h"
#include "tests/support/RecordingUi.h"
#include "tests/support/TestFolder.h"
#include "tests/support/TestSystem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace vorelin;
using namespace vorelin::demo;
using namespace vorelin::testing;
namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

class FileIoTest : public TestFolder {};

// Each name is saved, replaced and read back under exactly its own letters.
TEST_F(FileIoTest, NamesInAnyScriptAreKeptWhole) {
    std::string longNonAscii; // its temporary name is cut between two letters, never inside one
    for (int i = 0; i < 120; ++i)
        longNonAscii += "ü";
    const std::string names[] = {
        "Zoük ñ.ckf",  "Ελληνικά.ckf",        "日本語のスタイル.ckf",
        "Piano 🎹.ckf",                        // outside the first 65536 letters: two UTF-16 units
        longNonAscii,  std::string(255, 'n'), // all the bytes a name may have: the temporary name is cut to
                                              // fit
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

void RegularFileAsFolder(const fs::path& folder) {
    std::ofstream(folder / "file", std::ios::binary) << "old contents";
}
void FolderInTheWay(const fs::path& folder) {
    fs::create_directories(folder / "Demo.ckf" / "inside");
}

// A save that fails throws FileError with the target's path and leaves the folder exactly as it
// was: the old file's content, no new file and no temporary file.
TEST_F(FileIoTest, FailedSaveChangesNothing) {
    const struct {
        const char* Name;
        const char* Target; // relative to the test folder
        void (*Prepare)(const fs::path& folder);
    } cases[] = {
        {"MissingFolder", "missing/Demo.ckf", [](const fs::path&) {}},
        {"ParentIsAFile", "file/Demo.ckf", RegularFileAsFolder},
        {"FolderInTheWay", "Demo.ckf", FolderInTheWay},
    };
    for (const auto& failure : cases) {
        SCOPED_TRACE(failure.Name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        failure.Prepare(dir);
        const std::vector<std::string> before = Entries();
        const std::string path = PathOf(failure.Target);

        try {
            WriteFileAtomically(path, {1, 2, 3});
            ADD_FAILURE() << "no FileError";
        } catch (const FileError& error) {
            EXPECT_EQ(error.Path(), path);
            EXPECT_FALSE(error.Reason().empty());
        }

        EXPECT_EQ(Entries(), before);
        if (fs::is_regular_file(dir / "file")) {
            EXPECT_EQ(ReadBack("file"), "old contents");
        }
    }
}

// Contents written piece by piece arrive whole, and nothing of them shows before Commit.
TEST_F(FileIoTest, AWriterPutsItsFileInPlaceOnlyOnCommit) {
    const std::string path = PathOf("Demo.wav");
    AtomicFileWriter file(path);
    file.Write({'a', 'b'});
    file.Write({'c'});
    EXPECT_FALSE(fs::exists(dir / "Demo.wav"));
    file.Commit();
    EXPECT_EQ(ReadBack("Demo.wav"), "abc");
    EXPECT_EQ(Entries(), std::vector<std::string>{"Demo.wav"});
    EXPECT_THROW(file.Write({'d'}), FileError);
    EXPECT_EQ(ReadBack("Demo.wav"), "abc");
}

// Files synced together from several threads, as a batch syncs them, are put in place whole, each
// by its own commit, also one written to after the sync and one that keeps a file another program
// put there; a writer that is done is no writer to sync.
TEST_F(FileIoTest, FilesSyncedTogetherArePutInPlaceWhole) {
    WriteOld("Taken.ckf", "theirs");
    std::vector<std::unique_ptr<AtomicFileWriter>> files;
    for (const char* name : {"One.ckf", "Two.ckf", "Taken.ckf", "Later.ckf"})
        files.push_back(std::make_unique<AtomicFileWriter>(
            PathOf(name), std::string(name) == "Taken.ckf" ? ExistingFile::Replace : ExistingFile::Keep));
    GroupSync sync;
    std::vector<std::thread> threads;
    // Two threads, the second with three files.
    for (std::size_t i = 0; i < files.size(); ++i)
        files[i]->Write(Bytes(1000 * (i + 1), static_cast<std::uint8_t>('a' + i)));
    threads.emplace_back([&] { sync.Sync({files[0].get()}); });
    threads.emplace_back([&] { sync.Sync({files[1].get(), files[2].get(), files[3].get()}); });
    for (auto& thread : threads)
        thread.join();
    files[3]->Write({'!'});
    WriteOld("Two.ckf", "made meanwhile");
    files[0]->Commit();
    EXPECT_THROW(files[1]->Commit(), FileExistsError);
    files[2]->Commit();
    files[3]->Commit();
    EXPECT_EQ(ReadBack("One.ckf"), std::string(1000, 'a'));
    EXPECT_EQ(ReadBack("Two.ckf"), "made meanwhile");
    EXPECT_EQ(ReadBack("Taken.ckf"), std::string(3000, 'c'));
    EXPECT_EQ(ReadBack("Later.ckf"), std::string(4000, 'd') + "!");
    EXPECT_EQ(Entries(), (std::vector<std::string>{"Later.ckf", "One.ckf", "Taken.ckf", "Two.ckf"}));
    EXPECT_THROW(sync.Sync({files[0].get()}), FileError);
}

// A save given up half way (an interrupt, a failed render) leaves the folder as it was: the old
// file, or none, and no temporary file.
TEST_F(FileIoTest, AnAbandonedSaveLeavesNothingBehind) {
    for (const bool old : {false, true}) {
        SCOPED_TRACE(old ? "over an old file" : "a new file");
        fs::remove_all(dir);
        fs::create_directories(dir);
        if (old)
            WriteOld("Demo.wav", "old contents");
        const std::vector<std::string> before = Entries();
        {
            AtomicFileWriter file(PathOf("Demo.wav"));
            file.Write(Bytes(100000, 0x5A));
        }
        EXPECT_EQ(Entries(), before);
        if (old) {
            EXPECT_EQ(ReadBack("Demo.wav"), "old contents");
        }
    }
}

// Without replacing, a file that is there is kept: one there before the save, and one that another
// program puts there while the save runs. Replacing takes either.
TEST_F(FileIoTest, AFileThatIsThereIsKeptUnlessReplaced) {
    const std::string path = PathOf("Demo.ckf");
    WriteOld("Demo.ckf", "first");
    try {
        WriteFileAtomically(path, {'x'}, ExistingFile::Keep);
        ADD_FAILURE() << "no FileExistsError";
    } catch (const FileExistsError& error) {
        EXPECT_EQ(error.Path(), path);
        EXPECT_EQ(error.Reason(), "exists already");
    }
    EXPECT_EQ(ReadBack("Demo.ckf"), "first");

    for (const ExistingFile existing : {ExistingFile::Keep, ExistingFile::Replace}) {
        const bool keep = existing == ExistingFile::Keep;
        SCOPED_TRACE(keep ? "kept" : "replaced");
        fs::remove(dir / "Demo.ckf");
        AtomicFileWriter file(path, existing);
        file.Write({'m', 'i', 'n', 'e'});
        WriteFileAtomically(path, {'t', 'h', 'e', 'i', 'r', 's'}); // the other program, in that moment
        if (keep) {
            EXPECT_THROW(file.Commit(), FileExistsError);
        } else {
            file.Commit();
        }
        EXPECT_EQ(ReadBack("Demo.ckf"), keep ? "theirs" : "mine");
        EXPECT_EQ(Entries(), std::vector<std::string>{"Demo.ckf"});
    }
}

// Replacing a device would remove it, where the system lets us: it is refused.
TEST_F(FileIoTest, ADeviceIsNeverReplaced) {
    try {
        WriteFileAtomically(DevicePath(), {1, 2, 3});
        ADD_FAILURE() << "no FileError";
    } catch (const FileError& error) {
        EXPECT_EQ(error.Reason(), "a device, not a file");
    }
}

// What a read refuses, each with the reason the user sees. Every case is made in the test folder
// or is a fixed system file; nothing large is ever written (the big files are sparse).
struct RefusedRead {
    const char* Name;
    std::string (*Make)(const fs::path& folder); // returns the path to read
    std::size_t MaxBytes;
    const char* Reason;
};

std::string ADevice(const fs::path&) {
    return DevicePath();
}
std::string AFolder(const fs::path& folder) {
    fs::create_directories(folder / "styles.sty");
    return PathUtf8(folder / "styles.sty");
}
// A pipe nobody writes to: a read that waited for a writer would hang here.
std::string APipe(const fs::path& folder) {
    const std::string pipe = MakePipe(folder);
    EXPECT_NE(pipe, "");
    return pipe;
}
std::string SparseFile(const fs::path& folder, std::size_t size) {
    const fs::path file = folder / "big.sty";
    std::ofstream(file, std::ios::binary).close();
    fs::resize_file(file, size);
    return PathUtf8(file);
}
std::string OneByteOverTheStyleLimit(const fs::path& folder) {
    return SparseFile(folder, MaxStyleFileBytes + 1);
}
std::string OneByteOverASmallLimit(const fs::path& folder) {
    return SparseFile(folder, 101);
}

const RefusedRead RefusedReads[] = {
    {"Device", ADevice, MaxStyleFileBytes, "a device, not a file"},
    {"Folder", AFolder, MaxStyleFileBytes, "a folder, not a file"},
    {"Pipe", APipe, MaxStyleFileBytes, "a pipe, not a file"},
    {"OverTheStyleLimit", OneByteOverTheStyleLimit, MaxStyleFileBytes, "larger than 32 MB"},
    {"OverASmallLimit", OneByteOverASmallLimit, 100, "larger than 100 bytes"},
};

TEST_F(FileIoTest, ReadRefusesWhatCannotBeAStyle) {
    for (const RefusedRead& refused : RefusedReads) {
        SCOPED_TRACE(refused.Name);
        const std::string path = refused.Make(dir);
        try {
            ReadWholeFile(path, refused.MaxBytes);
            ADD_FAILURE() << "no FileError";
        } catch (const FileError& error) {
            EXPECT_EQ(error.Path(), path);
            EXPECT_EQ(error.Reason(), refused.Reason);
        }
    }
}

TEST_F(FileIoTest, ReadAcceptsAFileExactlyAtTheLimit) {
    const Bytes content(100, 0xA5);
    const std::string target = PathOf("Demo.ckf");
    WriteFileAtomically(target, content);
    EXPECT_EQ(ReadWholeFile(target, content.size()), content);
    EXPECT_THROW(ReadWholeFile(target, content.size() - 1), FileTooLargeError);
    EXPECT_EQ(ReadWholeFile(target), content);
}

// The load's own reasons, and the workspace as it was before the load: the window shows the error
// and the user carries on with the style and the CKF already there.
TEST_F(FileIoTest, LoadOfWhatCannotBeAStyleLeavesTheWorkspaceAsItWas) {
    const Bytes style = StyleBuilder(480)
                            .TimeSignature(0, 4, 2)
                            .Marker(0, "Main A")
                            .NoteOn(0, 5, 60, 100)
                            .Group("Main A", {Ctab(5, "Pad", 11)})
                            .EndOfTrack(1920)
                            .Build();
    const struct {
        const char* Name;
        std::string (*Make)(const fs::path& folder);
        const char* Reason;
    } cases[] = {
        {"Device", ADevice, "a device, not a file"},
        {"Folder", AFolder, "a folder, not a file"},
        {"Pipe", APipe, "a pipe, not a file"},
        {"OverTheLimit", OneByteOverTheStyleLimit, "larger than 32 MB, more than any style file can be"},
    };
    for (const auto& refused : cases) {
        SCOPED_TRACE(refused.Name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        const std::string path = refused.Make(dir);
        LoadedStyle loaded;
        ResetForLoad(loaded.ws);
        ReadStyle(loaded.ws, loaded.ui, style);
        loaded.ws.GridCells[3][1] = "Main A(5)";
        WriteTimedEvent(*loaded.ws.PatternStreams[2][0], TimedEvent{});
        loaded.ws.PatternBars[2] = 4;
        loaded.ui.Messages.clear();

        try {
            LoadStyle(loaded.ws, loaded.ui, path);
            ADD_FAILURE() << "no FileError";
        } catch (const FileError& error) {
            EXPECT_EQ(error.Path(), path);
            EXPECT_EQ(error.Reason(), refused.Reason);
        }

        const Workspace& ws = loaded.ws;
        EXPECT_TRUE(loaded.ui.Messages.empty());
        EXPECT_EQ(ws.StylePath, " ");
        EXPECT_EQ(ws.SectionLines.size(), 1u);
        EXPECT_EQ(ws.GridCells[3][1], "Main A(5)");
        EXPECT_EQ(ws.SectionNames[1], "Main A");
        EXPECT_EQ(ws.StyleParts[1][5].PartName, "Pad");
        EXPECT_EQ(ws.PatternBars[2], 4);
        EXPECT_EQ(ws.ChannelStreams[1][5]->Size(), TimedEventSize);
        EXPECT_EQ(ws.PatternStreams[2][0]->Size(), TimedEventSize);
    }
}

} // namespace
