// Peak memory of a load, and of the CLI's JSON views of what it loaded: styles generated in code,
// from 1 MB to 20 MB of track, loaded into a fresh workspace, or described by vorelin-cli's info
// --listing --json and audition --json into an output that keeps nothing, while a counting
// operator new keeps the bytes in use and their peak. Its own program, so that the counting does
// not slow the timed benchmarks down.
//
//   vorelin_memory_bench [benchmark options]
//
// Counters: TrackBytes (the track chunk's length), PeakBytes (the most bytes allocated at once:
// during ResetForLoad and ReadStyle, the file image not counted; or during the whole command, the
// file image included), PeakPerTrackByte, and OfBudget, the peak as a share of 20 bytes per track
// byte + 50 MB, which each must stay under.
#include "BenchSupport.h"
#include "cli/Commands.h"
#include "demo/GeneratedStyle.h"
#include "platform/FileIo.h"
#include "platform/UiServices.h"
#include "style/StyleLoader.h"
#include "workspace/Workspace.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

namespace {

// Bytes allocated and not yet freed, and their highest value since the last reset.
std::atomic<std::int64_t> g_inUse{0};
std::atomic<std::int64_t> g_peak{0};

// Every block carries its size in a header in front of it, so that any delete can count it.
constexpr std::size_t HeaderSize = alignof(std::max_align_t);

void* Allocate(std::size_t size, std::size_t alignment) {
    const std::size_t header = alignment > HeaderSize ? alignment : HeaderSize;
    auto* block = static_cast<unsigned char*>(
        std::aligned_alloc(header, (header + size + header - 1) / header * header));
    if (block == nullptr)
        throw std::bad_alloc();
    unsigned char* user = block + header;
    reinterpret_cast<std::size_t*>(user)[-1] = size;
    reinterpret_cast<std::size_t*>(user)[-2] = header;
    const std::int64_t now =
        g_inUse.fetch_add(static_cast<std::int64_t>(size)) + static_cast<std::int64_t>(size);
    std::int64_t peak = g_peak.load();
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
    }
    return user;
}

void Release(void* pointer) noexcept {
    if (pointer == nullptr)
        return;
    auto* user = static_cast<unsigned char*>(pointer);
    const std::size_t size = reinterpret_cast<std::size_t*>(user)[-1];
    const std::size_t header = reinterpret_cast<std::size_t*>(user)[-2];
    g_inUse.fetch_sub(static_cast<std::int64_t>(size));
    std::free(user - header);
}

} // namespace

void* operator new(std::size_t size) {
    return Allocate(size, HeaderSize);
}
void* operator new[](std::size_t size) {
    return Allocate(size, HeaderSize);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return Allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return Allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size, HeaderSize);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size, HeaderSize);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* pointer) noexcept {
    Release(pointer);
}
void operator delete[](void* pointer) noexcept {
    Release(pointer);
}
void operator delete(void* pointer, std::size_t) noexcept {
    Release(pointer);
}
void operator delete[](void* pointer, std::size_t) noexcept {
    Release(pointer);
}
void operator delete(void* pointer, std::align_val_t) noexcept {
    Release(pointer);
}
void operator delete[](void* pointer, std::align_val_t) noexcept {
    Release(pointer);
}
void operator delete(void* pointer, std::size_t, std::align_val_t) noexcept {
    Release(pointer);
}
void operator delete[](void* pointer, std::size_t, std::align_val_t) noexcept {
    Release(pointer);
}

namespace vorelin::bench {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t TrackHeaderAt = 14; // the track chunk header, its length in bytes 4 to 7
constexpr double BudgetPerTrackByte = 20.0;
constexpr double BudgetBase = 50.0 * 1024 * 1024;

using demo::GeneratedNotes;

std::uint32_t TrackLength(const Bytes& file) {
    std::uint32_t length = 0;
    for (std::size_t i = TrackHeaderAt + 4; i < TrackHeaderAt + 8; ++i)
        length = length << 8 | file[i];
    return length;
}

void Report(benchmark::State& state, const Bytes& file, std::int64_t peak) {
    const double track = TrackLength(file);
    state.counters["TrackBytes"] = track;
    state.counters["PeakBytes"] = static_cast<double>(peak);
    state.counters["PeakPerTrackByte"] = static_cast<double>(peak) / track;
    state.counters["OfBudget"] = static_cast<double>(peak) / (BudgetPerTrackByte * track + BudgetBase);
}

void PeakOfLoad(benchmark::State& state, std::size_t trackBytes, GeneratedNotes notes) {
    const Bytes file = demo::GeneratedStyle(trackBytes, notes);
    SilentUi ui;
    std::int64_t peak = 0;
    for ([[maybe_unused]] auto _ : state) {
        state.PauseTiming();
        auto ws = std::make_unique<Workspace>();
        const std::int64_t before = g_inUse.load();
        g_peak.store(before);
        state.ResumeTiming();
        ResetForLoad(*ws);
        ReadStyle(*ws, ui, file);
        benchmark::DoNotOptimize(ws->SectionCount);
        state.PauseTiming();
        peak = g_peak.load() - before;
        ws.reset();
        state.ResumeTiming();
    }
    Report(state, file, peak);
}

// An output that counts what it is given and keeps nothing.
class CountingOutput : public std::streambuf {
public:
    std::uint64_t Bytes = 0;

protected:
    int_type overflow(int_type c) override {
        ++Bytes;
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char*, std::streamsize count) override {
        Bytes += static_cast<std::uint64_t>(count);
        return count;
    }
};

enum class View { InfoListing, AuditionChannel };

// One run of the command on the style in a file of its own, from reading it to its last line.
void PeakOfView(benchmark::State& state, std::size_t trackBytes, GeneratedNotes notes, View view) {
    const Bytes file = demo::GeneratedStyle(trackBytes, notes);
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("vorelin-memory-bench-" + std::to_string(trackBytes) + ".sty"))
                                 .string();
    WriteFileAtomically(path, file);
    const std::string section = std::to_string(demo::GeneratedMainSection);
    const std::vector<std::string> args =
        view == View::InfoListing
            ? std::vector<std::string>{"vorelin-cli", "info", "--listing", "--json", path}
            : std::vector<std::string>{"vorelin-cli", "audition", "--json", "--channel", section, "8", path};
    std::vector<const char*> argv;
    for (const std::string& arg : args)
        argv.push_back(arg.c_str());
    std::int64_t peak = 0;
    std::uint64_t printed = 0;
    for ([[maybe_unused]] auto _ : state) {
        CountingOutput counted;
        std::ostream out(&counted);
        std::ostream err(&counted);
        const std::int64_t before = g_inUse.load();
        g_peak.store(before);
        const int status = cli::RunCli(static_cast<int>(argv.size()), argv.data(), out, err);
        peak = g_peak.load() - before;
        printed = counted.Bytes;
        if (status != cli::ExitOk)
            state.SkipWithError("the command failed");
    }
    std::filesystem::remove(path);
    Report(state, file, peak);
    state.counters["OutputBytes"] = static_cast<double>(printed);
}

constexpr std::size_t MB = 1024 * 1024;

void Register() {
    const struct {
        const char* Name;
        GeneratedNotes Notes;
    } kinds[] = {{"spread", GeneratedNotes::Spread},
                 {"rhythm-running", GeneratedNotes::RhythmRunning},
                 {"one-byte-events", GeneratedNotes::OneByteEvents}};
    for (std::size_t megabytes : {std::size_t{1}, std::size_t{20}}) {
        const std::string size = std::to_string(megabytes) + "MB/";
        for (const auto& kind : kinds)
            benchmark::RegisterBenchmark(("BM_LoadPeakMemory/" + size + kind.Name).c_str(), PeakOfLoad,
                                         megabytes * MB, kind.Notes)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(3);
    }
    // The views print every row of the track: one run each, at the size of a large real file.
    for (std::size_t megabytes : {std::size_t{1}, std::size_t{11}}) {
        const std::string size = std::to_string(megabytes) + "MB/";
        benchmark::RegisterBenchmark(("BM_InfoListingJsonPeakMemory/" + size + "one-byte-events").c_str(),
                                     PeakOfView, megabytes * MB, GeneratedNotes::OneByteEvents,
                                     View::InfoListing)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
        benchmark::RegisterBenchmark(("BM_AuditionJsonPeakMemory/" + size + "rhythm-running").c_str(),
                                     PeakOfView, megabytes * MB, GeneratedNotes::RhythmRunning,
                                     View::AuditionChannel)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    }
}

} // namespace
} // namespace vorelin::bench

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    vorelin::bench::Register();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
