// vorelin-cli's standard output as a pipe that is read late while signals come: a write that a
// signal breaks off goes on, and an interrupted batch reports every file it put in place, as text
// and as JSON, once the pipe is read. A report that a script never sees leaves it unable to tell
// which files exist.
#include "cli/Output.h"
#include "tests/cli/CliRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <iomanip>
#include <iterator>
#include <ostream>
#include <poll.h>
#include <pthread.h>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace vorelin;
using namespace vorelin::testing;

// More inputs than the batch converts ahead of the report it waits to print (a few hundred), so
// that the pipe fills up while most of them are still to come.
constexpr int Inputs = 400;

// Polls until done() holds, for at most a minute; whether it came.
bool WaitUntil(const std::function<bool()>& done) {
    constexpr auto Poll = std::chrono::milliseconds(1);
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(Poll);
    }
    return true;
}

// What the system shows of a thread (Linux): what it waits in, and the signals not yet handled.
fs::path TaskFolder(const std::string& process, long thread) {
    return fs::path("/proc") / process / "task" / std::to_string(thread);
}

bool ShowsWaits(const fs::path& task) {
    std::error_code missing;
    return fs::exists(task / "wchan", missing);
}

// What the file says; empty once the thread has ended.
std::string Shown(const fs::path& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WaitsToWriteIntoAPipe(const fs::path& task) {
    return Contains(Shown(task / "wchan"), "pipe_write");
}

// A signal sent to the thread or to its process that no thread has handled yet.
bool SignalPending(const fs::path& task) {
    std::istringstream lines(Shown(task / "status"));
    for (std::string line; std::getline(lines, line);)
        if ((line.starts_with("SigPnd:") || line.starts_with("ShdPnd:")) &&
            line.find_first_not_of("0", line.find_first_not_of(" \t", line.find(':') + 1)) !=
                std::string::npos)
            return true;
    return false;
}

bool SendToThread(pid_t process, long thread, int signal) {
    return ::syscall(SYS_tgkill, process, thread, signal) == 0;
}

// Both ends of a named pipe, opened as the program opens its end for writing: the test's own
// writing end only tells it whether the pipe is full.
class Fifo {
public:
    explicit Fifo(const fs::path& path) : m_path(path) { EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0); }
    ~Fifo() {
        Close(m_read);
        Close(m_probe);
    }
    Fifo(const Fifo&) = delete;
    Fifo& operator=(const Fifo&) = delete;

    // Opened once the program was started: it waits until a reader is there.
    bool Open() {
        m_read = ::open(m_path.c_str(), O_RDONLY | O_NONBLOCK);
        m_probe = ::open(m_path.c_str(), O_WRONLY | O_NONBLOCK);
        return m_read >= 0 && m_probe >= 0 && ::fcntl(m_read, F_SETFL, 0) == 0;
    }
    // Until no more can be written into the pipe.
    bool WaitUntilFull() const {
        return WaitUntil([this] {
            pollfd probe{m_probe, POLLOUT, 0};
            return ::poll(&probe, 1, 0) == 0;
        });
    }
    // All the program wrote, to its end.
    std::string ReadAll() {
        Close(m_probe);
        return ReadToEnd(m_read);
    }

    static std::string ReadToEnd(int fd) {
        std::string text;
        char chunk[4096];
        for (;;) {
            const ssize_t got = ::read(fd, chunk, sizeof chunk);
            if (got > 0)
                text.append(chunk, static_cast<std::size_t>(got));
            else if (got == 0 || errno != EINTR)
                return text;
        }
    }

private:
    static void Close(int& fd) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }

    fs::path m_path;
    int m_read = -1;
    int m_probe = -1;
};

// SIGINT while the program waits for room in the pipe: where the system shows it, to its main
// thread once it waits to write, as a signal to the process may go to any thread, and then the
// test waits until it was handled, before anything is read that would let the write go on;
// elsewhere once the pipe is full.
bool InterruptWhileWriting(RunningProgram& running) {
    const auto id = static_cast<pid_t>(running.Id());
    const fs::path main = TaskFolder(std::to_string(id), id);
    if (!ShowsWaits(main))
        return running.Interrupt(SIGINT);
    return WaitUntil([&] { return WaitsToWriteIntoAPipe(main); }) && SendToThread(id, id, SIGINT) &&
           WaitUntil([&] { return !SignalPending(main); });
}

// The file names of the outputs that a report names.
std::set<std::string> Reported(const CliRun& run, bool json) {
    std::set<std::string> names;
    if (json) {
        for (const nlohmann::json& line : run.Json())
            if (!line["output"].is_null())
                names.insert(PathUtf8(Utf8Path(line["output"].get<std::string>()).filename()));
        return names;
    }
    std::istringstream lines(run.Out);
    const std::string prefix = "output: ";
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with(prefix))
            names.insert(
                PathUtf8(Utf8Path(line.substr(prefix.size(), line.rfind(" (") - prefix.size())).filename()));
    return names;
}

class CliPipe : public Cli {
protected:
    void SetUp() override {
        Cli::SetUp();
        for (int i = 0; i < Inputs; ++i) {
            std::ostringstream name;
            name << "Style" << std::setw(3) << std::setfill('0') << i << ".sty";
            fs::copy_file(m_demo, m_folder / name.str());
            m_inputs.push_back(name.str());
        }
    }
    // convert -d out of every input, its output a pipe that is read only after SIGINT came while
    // the program waited to write into it.
    CliRun InterruptedBatch(bool json) {
        fs::remove_all(m_folder / "out");
        const fs::path pipe = m_folder / "stdout.fifo";
        fs::remove(pipe);
        Fifo fifo(pipe);
        std::vector<std::string> args = {"convert", "-j", "2", "-d", "out"};
        if (json)
            args.push_back("--json");
        args.push_back("--");
        args.insert(args.end(), m_inputs.begin(), m_inputs.end());
        ProgramRun program = CliProgram(args, m_folder, UnlimitedAddressSpace, {});
        program.Out = pipe;
        RunningProgram running = StartProgram(program);
        CliRun run;
        EXPECT_TRUE(running.Started() && fifo.Open());
        EXPECT_TRUE(fifo.WaitUntilFull()) << "the pipe never filled up";
        EXPECT_TRUE(InterruptWhileWriting(running)) << "the program never waited for the pipe";
        run.Out = fifo.ReadAll();
        run.Status = running.Wait();
        run.Err = ReadText(program.Err);
        return run;
    }
    std::set<std::string> Written() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_folder / "out"))
            names.insert(PathUtf8(entry.path().filename()));
        return names;
    }
    // The reports, each beginning with its "file:" line.
    static std::size_t TextReports(const std::string& out) {
        std::size_t reports = out.starts_with("file: ") ? 1 : 0;
        for (std::size_t at = 0; (at = out.find("\nfile: ", at)) != std::string::npos; ++at)
            ++reports;
        return reports;
    }

    std::vector<std::string> m_inputs;
};

TEST_F(CliPipe, AnInterruptedBatchReportsEveryFileItWroteToAPipeReadLate) {
    for (const bool json : {false, true}) {
        SCOPED_TRACE(json ? "--json" : "text");
        const CliRun run = InterruptedBatch(json);
        EXPECT_EQ(run.Status, InterruptedExitStatus(SIGINT)) << run.Err;
        EXPECT_TRUE(Contains(run.Err, "not converted, the program was interrupted")) << "not mid-batch";
        const std::set<std::string> written = Written();
        EXPECT_FALSE(written.empty());
        EXPECT_EQ(Reported(run, json), written);
        // A report for every input, none cut off.
        EXPECT_EQ(json ? run.Json().size() : TextReports(run.Out), m_inputs.size());
        EXPECT_TRUE(run.Out.ends_with("\n"));
    }
}

std::atomic<int> SignalsHandled{0};

extern "C" void CountSignal(int) {
    SignalsHandled.fetch_add(1);
}

// The standard output's buffer, written on a thread of its own into a pipe that the test reads a
// little at a time; before each read a signal without SA_RESTART breaks off the write that waits
// for room. All the same every byte arrives, in order, and the stream stays good.
TEST(CliStdioOutput, AWriteASignalBreaksOffGoesOn) {
    constexpr int Lines = 4000;
    constexpr int Breaks = 20;
    constexpr std::size_t ReadSize = 1000;
    if (!ShowsWaits(TaskFolder("self", static_cast<long>(::syscall(SYS_gettid)))))
        GTEST_SKIP() << "the system does not show what a thread waits in";
    struct sigaction counting = {};
    counting.sa_handler = CountSignal;
    sigemptyset(&counting.sa_mask);
    struct sigaction before = {};
    SignalsHandled = 0;
    ASSERT_EQ(::sigaction(SIGUSR1, &counting, &before), 0);
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    std::FILE* file = ::fdopen(ends[1], "w");
    ASSERT_NE(file, nullptr);
    std::string expected;
    for (int i = 0; i < Lines; ++i)
        expected += "line " + std::to_string(i) + ": " + std::string(80, 'x') + "\n";
    bool good = false;
    std::atomic<long> writerId{0};
    std::atomic<bool> done{false};
    std::thread writer([&] {
        writerId = static_cast<long>(::syscall(SYS_gettid));
        {
            cli::StdioOutput buffer(file);
            std::ostream out(&buffer);
            for (std::size_t at = 0; at < expected.size();) {
                const std::size_t end = expected.find('\n', at) + 1;
                out << std::string_view(expected).substr(at, end - at) << std::flush;
                at = end;
            }
            good = out.good() && buffer.Failure().empty();
        }
        std::fclose(file);
        done = true;
    });
    while (writerId == 0)
        std::this_thread::yield();
    const fs::path task = TaskFolder("self", writerId);
    std::string read;
    // Each time: the write waits, the signal breaks it off, and only then is there room.
    for (int i = 0; i < Breaks; ++i) {
        const int handled = SignalsHandled.load();
        if (!WaitUntil([&] { return done || WaitsToWriteIntoAPipe(task); }) || done ||
            !SendToThread(::getpid(), writerId, SIGUSR1) ||
            !WaitUntil([&] { return SignalsHandled.load() != handled; }))
            break;
        char chunk[ReadSize];
        const ssize_t got = ::read(ends[0], chunk, sizeof chunk);
        if (got > 0)
            read.append(chunk, static_cast<std::size_t>(got));
    }
    read += Fifo::ReadToEnd(ends[0]);
    writer.join();
    ::close(ends[0]);
    ::sigaction(SIGUSR1, &before, nullptr);
    EXPECT_EQ(SignalsHandled.load(), Breaks);
    EXPECT_TRUE(good);
    EXPECT_EQ(read.size(), expected.size());
    EXPECT_TRUE(read == expected);
}

} // namespace
