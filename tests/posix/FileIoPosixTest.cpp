// Files on POSIX systems: the permissions, owner and group a save leaves, the umask that saves
// from many threads never touch, and what only these systems have (pipes in a folder, files of
// /proc, a file-size limit).
#include "platform/FileIo.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace vorelin;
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

// Every save here runs under a umask of its own, which the test puts back after it.
class FileIoPosixTest : public TestFolder {
protected:
    void SetUp() override {
        TestFolder::SetUp();
        target = PathOf("Demo.ckf");
        m_savedUmask = ::umask(TestUmask);
    }
    void TearDown() override {
        ::umask(m_savedUmask);
        TestFolder::TearDown();
    }

    std::string target;

private:
    mode_t m_savedUmask = 0;
};

TEST_F(FileIoPosixTest, NewFileGetsWhatTheUmaskAllows) {
    for (const mode_t mask : {mode_t{022}, mode_t{027}, mode_t{077}, mode_t{0}}) {
        SCOPED_TRACE(mask);
        ::umask(mask);
        fs::remove(target);

        WriteFileAtomically(target, {1, 2, 3});

        EXPECT_EQ(ModeOf(target), 0666 & ~mask);
        EXPECT_EQ(CurrentUmask(), mask);
    }
}

TEST_F(FileIoPosixTest, ReplacedFileKeepsItsPermissions) {
    for (const mode_t mode : {mode_t{0640}, mode_t{0600}, mode_t{0664}}) {
        SCOPED_TRACE(mode);
        WriteOld("Demo.ckf", "old contents");
        ASSERT_EQ(::chmod(target.c_str(), mode), 0);

        WriteFileAtomically(target, {'n', 'e', 'w'});

        EXPECT_EQ(ReadBack("Demo.ckf"), "new");
        EXPECT_EQ(ModeOf(target), mode);
        EXPECT_EQ(Entries(), std::vector<std::string>{"Demo.ckf"});
    }
}

TEST_F(FileIoPosixTest, ReplacedFileKeepsItsOwner) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only a privileged process can save a file that another user owns";
    constexpr uid_t OtherUser = 4321;
    constexpr gid_t OtherGroup = 4322;
    WriteOld("Demo.ckf", "old contents");
    ASSERT_EQ(::chown(target.c_str(), OtherUser, OtherGroup), 0);

    WriteFileAtomically(target, {'n', 'e', 'w'});

    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, OtherUser);
    EXPECT_EQ(info.st_gid, OtherGroup);
}

// Saves from many threads at once (convert -j N) neither disturb one another's permissions nor
// change the umask of the process, not even for a moment (a watcher reads it all the while).
TEST_F(FileIoPosixTest, ConcurrentSavesLeaveTheUmaskAlone) {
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

// A save over a pipe would remove the pipe: it is refused, and the pipe is still a pipe.
TEST_F(FileIoPosixTest, APipeInTheWayIsNotReplaced) {
    ASSERT_EQ(::mkfifo(target.c_str(), 0644), 0);
    EXPECT_THROW(WriteFileAtomically(target, {1, 2, 3}), FileError);
    EXPECT_TRUE(fs::is_fifo(target));
    EXPECT_EQ(Entries(), std::vector<std::string>{"Demo.ckf"});
}

// A write that fails half way (here at a file-size limit, which holds for root too) keeps the
// old file as it was and leaves no temporary file behind.
TEST_F(FileIoPosixTest, FailedWriteKeepsTheOldFile) {
    WriteOld("Demo.ckf", "old contents");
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
    EXPECT_EQ(ReadBack("Demo.ckf"), "old contents");
    EXPECT_EQ(Entries(), std::vector<std::string>{"Demo.ckf"});
}
// Where the file system has files without a name, the temporary file is one: a save killed half
// way, which no handler can clean up after, leaves nothing, not even over an old file.
TEST_F(FileIoPosixTest, ASaveKilledHalfWayLeavesNothing) {
#ifdef O_TMPFILE
    const int probe = ::open(dir.c_str(), O_TMPFILE | O_WRONLY, 0600);
    if (probe < 0)
        GTEST_SKIP() << "the test folder's file system has no files without a name";
    ::close(probe);
#else
    GTEST_SKIP() << "the system has no files without a name";
#endif
    for (const bool old : {false, true}) {
        SCOPED_TRACE(old ? "over an old file" : "a new file");
        fs::remove(target);
        if (old)
            WriteOld("Demo.ckf", "old contents");
        const pid_t child = ::fork();
        if (child == 0) {
            AtomicFileWriter file(target);
            file.Write(Bytes(100000, 0x5A));
            ::raise(SIGKILL);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(Entries(), old ? std::vector<std::string>{"Demo.ckf"} : std::vector<std::string>{});
        if (old) {
            EXPECT_EQ(ReadBack("Demo.ckf"), "old contents");
        }
    }
}

// A file that reports size 0 and holds more: only the read itself finds out.
TEST_F(FileIoPosixTest, AFileLongerThanItsSizeIsRefused) {
    try {
        ReadWholeFile("/proc/self/maps", 16);
        ADD_FAILURE() << "no FileError";
    } catch (const FileError& error) {
        EXPECT_EQ(error.Reason(), "larger than 16 bytes");
    }
}

} // namespace
