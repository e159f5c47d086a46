// Reading and saving whole files: what cannot be a style is refused before it is read, the
// permissions a save leaves, saves from many threads at once, and failures that leave everything
// as it was.
#include "platform/FileIo.h"
#include "demo/StyleBuilder.h"
#include "style/StyleLoader.h"
#include "tests/support/RecordingUi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace vorelin;
using namespace vorelin::demo;
using namespace vorelin::testing;
namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

constexpr mode_t TestUmask = 027; // differs from the usual 022, and from 0

mode_t CurrentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// The umask as the kernel reports it, read without changing it (-1 without /proc).
int ObservedUmask() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("Umask:", 0) == 0)
            return static_cast<int>(std::stoul(line.substr(6), nullptr, 8));
    return -1;
}

mode_t ModeOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 0777;
}

class FileIoTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir =
            fs::temp_directory_path() / ("vorelin-fileio-" + std::to_string(::getpid()) + "-" + info->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        target = (dir / "Demo.ckf").string();
        m_savedUmask = ::umask(TestUmask);
    }
    void TearDown() override {
        ::umask(m_savedUmask);
        fs::remove_all(dir);
    }

    static void WriteOld(const fs::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::string ReadBack(const fs::path& path) {
        std::ifstream file(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }
    // Every name in the folder, recursively: a temporary file left behind shows here.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(dir))
            names.push_back(fs::relative(entry.path(), dir).string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir;
    std::string target;

private:
    mode_t m_savedUmask = 0;
};

TEST_F(FileIoTest, NewFileGetsWhatTheUmaskAllows) {
    for (const mode_t mask : {mode_t{022}, mode_t{027}, mode_t{077}, mode_t{0}}) {
        SCOPED_TRACE(mask);
        ::umask(mask);
        fs::remove(target);

        WriteFileAtomically(target, {1, 2, 3});

        EXPECT_EQ(ModeOf(target), 0666 & ~mask);
        EXPECT_EQ(CurrentUmask(), mask);
    }
}

TEST_F(FileIoTest, ReplacedFileKeepsItsPermissions) {
    for (const mode_t mode : {mode_t{0640}, mode_t{0600}, mode_t{0664}}) {
        SCOPED_TRACE(mode);
        WriteOld(target, "old contents");
        ASSERT_EQ(::chmod(target.c_str(), mode), 0);

        WriteFileAtomically(target, {'n', 'e', 'w'});

        EXPECT_EQ(ReadBack(target), "new");
        EXPECT_EQ(ModeOf(target), mode);
        EXPECT_EQ(Entries(), std::vector<std::string>{"Demo.ckf"});
    }
}

TEST_F(FileIoTest, ReplacedFileKeepsItsOwner) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only a privileged process can save a file that another user owns";
    constexpr uid_t OtherUser = 4321;
    constexpr gid_t OtherGroup = 4322;
    WriteOld(target, "old contents");
    ASSERT_EQ(::chown(target.c_str(), OtherUser, OtherGroup), 0);

    WriteFileAtomically(target, {'n', 'e', 'w'});

    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, OtherUser);
    EXPECT_EQ(info.st_gid, OtherGroup);
}

// Saves from many threads at once (convert -j N) neither disturb one another's permissions nor
// change the umask of the process, not even for a moment (a watcher reads it all the while).
TEST_F(FileIoTest, ConcurrentSavesLeaveTheUmaskAlone) {
    constexpr int Threads = 16;
    constexpr int FilesPerThread = 25;
    const Bytes image(1000, 0x5A);
    std::atomic<bool> saving = true;
    int otherUmasksSeen = 0;
    std::thread watcher([&] {
        while (saving)
            otherUmasksSeen += ObservedUmask() == static_cast<int>(TestUmask) ? 0 : 1;
    });
    std::vector<std::thread> savers;
    for (int t = 0; t < Threads; ++t) {
        savers.emplace_back([&, t] {
            for (int f = 0; f < FilesPerThread; ++f)
                WriteFileAtomically((dir / (std::to_string(t) + "-" + std::to_string(f) + ".ckf")).string(),
                                    image);
        });
    }
    for (auto& saver : savers)
        saver.join();
    saving = false;
    watcher.join();

    if (ObservedUmask() >= 0) {
        EXPECT_EQ(otherUmasksSeen, 0);
    }
    EXPECT_EQ(CurrentUmask(), TestUmask);
    int files = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        ++files;
        EXPECT_EQ(ModeOf(entry.path()), 0666 & ~TestUmask) << entry.path();
        EXPECT_EQ(entry.file_size(), image.size()) << entry.path();
    }
    EXPECT_EQ(files, Threads * FilesPerThread);
}

struct FailedSave {
    const char* Name;
    const char* Target;                      // relative to the test folder
    void (*Prepare)(const fs::path& folder); // what is there before the save
};

void NothingThere(const fs::path&) {}
void RegularFileAsFolder(const fs::path& folder) {
    std::ofstream(folder / "file", std::ios::binary) << "old contents";
}
void FolderInTheWay(const fs::path& folder) {
    fs::create_directories(folder / "Demo.ckf" / "inside");
}
void PipeInTheWay(const fs::path& folder) {
    ASSERT_EQ(::mkfifo((folder / "Demo.ckf").c_str(), 0644), 0);
}

const FailedSave FailedSaves[] = {
    {"MissingFolder", "missing/Demo.ckf", NothingThere},
    {"ParentIsAFile", "file/Demo.ckf", RegularFileAsFolder},
    {"FolderInTheWay", "Demo.ckf", FolderInTheWay},
    {"PipeInTheWay", "Demo.ckf", PipeInTheWay},
};

// A save that fails throws FileError with the target's path and leaves the folder exactly as it
// was: the old file's content, no new file and no temporary file.
TEST_F(FileIoTest, FailedSaveChangesNothing) {
    for (const FailedSave& failure : FailedSaves) {
        SCOPED_TRACE(failure.Name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        failure.Prepare(dir);
        const std::vector<std::string> before = Entries();
        const std::string path = (dir / failure.Target).string();

        try {
            WriteFileAtomically(path, {1, 2, 3});
            ADD_FAILURE() << "no FileError";
        } catch (const FileError& error) {
            EXPECT_EQ(error.Path(), path);
            EXPECT_FALSE(error.Reason().empty());
        }

        EXPECT_EQ(Entries(), before);
        if (fs::is_regular_file(dir / "file")) {
            EXPECT_EQ(ReadBack(dir / "file"), "old contents");
        }
    }
    EXPECT_TRUE(fs::is_fifo(dir / "Demo.ckf")); // the last case: the pipe is still a pipe
}

// A write that fails half way (here at a file-size limit, which holds for root too) keeps the
// old file as it was and leaves no temporary file behind.
TEST_F(FileIoTest, FailedWriteKeepsTheOldFile) {
    WriteOld(target, "old contents");
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    constexpr rlim_t Limit = 4096;
    if (saved.rlim_max != RLIM_INFINITY && saved.rlim_max < Limit)
        GTEST_SKIP() << "file size limit already below " << Limit;
    const Bytes large(65536, 0x5A);

    // Nothing but the write runs while the limit holds, so no test output can hit it.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    limited.rlim_cur = Limit;
    const bool limitSet = ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
    bool threw = false;
    try {
        WriteFileAtomically(target, large);
    } catch (const FileError&) {
        threw = true;
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    ASSERT_TRUE(limitSet);
    EXPECT_TRUE(threw);
    EXPECT_EQ(ReadBack(target), "old contents");
    EXPECT_EQ(Entries(), std::vector<std::string>{"Demo.ckf"});
}
// A name that uses all 255 bytes a file name may have can still be saved over: the temporary
// name is cut to fit.
TEST_F(FileIoTest, LongestNameCanBeReplaced) {
    const fs::path longest = dir / std::string(255, 'n');
    WriteOld(longest, "old contents");

    WriteFileAtomically(longest.string(), {'n', 'e', 'w'});

    EXPECT_EQ(ReadBack(longest), "new");
    EXPECT_EQ(Entries(), std::vector<std::string>{longest.filename().string()});
}

// What a read refuses, each with the reason the user sees. Every case is made in the test folder
// or is a fixed system file; nothing large is ever written (the big files are sparse).
struct RefusedRead {
    const char* Name;
    std::string (*Make)(const fs::path& folder); // returns the path to read
    std::size_t MaxBytes;
    const char* Reason;
};

std::string DevZero(const fs::path&) {
    return "/dev/zero";
}
std::string AFolder(const fs::path& folder) {
    fs::create_directories(folder / "styles.sty");
    return (folder / "styles.sty").string();
}
// A pipe nobody writes to: a read that waited for a writer would hang here.
std::string APipe(const fs::path& folder) {
    const fs::path pipe = folder / "pipe.sty";
    EXPECT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    return pipe.string();
}
std::string SparseFile(const fs::path& folder, std::size_t size) {
    const fs::path file = folder / "big.sty";
    std::ofstream(file, std::ios::binary).close();
    fs::resize_file(file, size);
    return file.string();
}
std::string OneByteOverTheStyleLimit(const fs::path& folder) {
    return SparseFile(folder, MaxStyleFileBytes + 1);
}
std::string OneByteOverASmallLimit(const fs::path& folder) {
    return SparseFile(folder, 101);
}
// A file that reports size 0 and holds more: only the read itself finds out.
std::string ProcFile(const fs::path&) {
    return "/proc/self/maps";
}

const RefusedRead RefusedReads[] = {
    {"DevZero", DevZero, MaxStyleFileBytes, "a device, not a file"},
    {"Folder", AFolder, MaxStyleFileBytes, "a folder, not a file"},
    {"Pipe", APipe, MaxStyleFileBytes, "a pipe, not a file"},
    {"OverTheStyleLimit", OneByteOverTheStyleLimit, MaxStyleFileBytes, "larger than 32 MB"},
    {"OverASmallLimit", OneByteOverASmallLimit, 100, "larger than 100 bytes"},
    {"LongerThanItsSize", ProcFile, 16, "larger than 16 bytes"},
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
        {"DevZero", DevZero, "a device, not a file"},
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
        loaded.ws.StringGrid2[3][1] = "Main A(5)";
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
        EXPECT_EQ(ws.Edit1, " ");
        EXPECT_EQ(ws.ListBox1.size(), 1u);
        EXPECT_EQ(ws.StringGrid2[3][1], "Main A(5)");
        EXPECT_EQ(ws.SectionNames[1], "Main A");
        EXPECT_EQ(ws.StyleParts[1][5].PartName, "Pad");
        EXPECT_EQ(ws.PatternBars[2], 4);
        EXPECT_EQ(ws.ChannelStreams[1][5]->Size(), TimedEventSize);
        EXPECT_EQ(ws.PatternStreams[2][0]->Size(), TimedEventSize);
    }
}

} // namespace
