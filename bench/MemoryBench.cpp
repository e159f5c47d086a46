// Peak memory of a load: styles generated in code, from 1 MB to 20 MB of track, loaded into a
// fresh workspace while a counting operator new keeps the bytes in use and their peak. Its own
// program, so that the counting does not slow the timed benchmarks down.
//
//   vorelin_memory_bench [benchmark options]
//
// Counters: TrackBytes (the track chunk's length), PeakBytes (the most bytes allocated at once
// during ResetForLoad and ReadStyle, the file image not counted), PeakPerTrackByte, and
// OfBudget, the peak as a share of 20 bytes per track byte + 50 MB.
#include "BenchSupport.h"
#include "demo/StyleBuilder.h"
#include "platform/UiServices.h"
#include "style/StyleLoader.h"
#include "workspace/Workspace.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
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

constexpr std::uint16_t Division = 480;
constexpr std::size_t TrackHeaderAt = 14; // the track chunk header, its length in bytes 4 to 7
constexpr double BudgetPerTrackByte = 20.0;
constexpr double BudgetBase = 50.0 * 1024 * 1024;

enum class Notes {
    Spread,        // drums, bass and chords on their usual channels, each event with its status byte
    RhythmRunning, // channel 8 only, with running status: the most note records per track byte
    OneByteEvents  // a clock byte, then zeros: with its running status each zero is an event of its
                   // own, the most listing rows per track byte
};

// A 4/4 style whose track is about trackBytes long: its set-up sections, then one section of
// notes, and a part table for it.
Bytes GeneratedStyle(std::size_t trackBytes, Notes notes) {
    using demo::StyleBuilder;
    StyleBuilder style(Division);
    style.TimeSignature(0, 4, 2).Tempo(0, 500000).Marker(0, "SFF1").Marker(0, "SInt").Marker(0, "Main A");
    // The notes after the first one's delta time, which Event writes.
    static constexpr std::uint8_t Channels[] = {9, 10, 11, 12, 8};
    Bytes body;
    body.reserve(trackBytes);
    if (notes == Notes::OneByteEvents) {
        body.push_back(0xF8);
        body.resize(trackBytes, 0);
    }
    std::uint8_t key = 36;
    for (std::size_t n = 0; body.size() < trackBytes; ++n) {
        if (n > 0)
            body.push_back(n % 2 == 0 ? 0 : 60);
        const std::uint8_t velocity = n % 4 < 2 ? 100 : 0;
        if (notes == Notes::Spread)
            body.push_back(static_cast<std::uint8_t>(0x90 | Channels[n % 5]));
        else if (n == 0)
            body.push_back(0x98);
        body.insert(body.end(), {key, velocity});
        key = static_cast<std::uint8_t>(36 + (key - 36 + 7) % 48);
    }
    style.Event(0, body).EndOfTrack().Group("Main A", {demo::Ctab(9, "Drums", 9)});
    return style.Build();
}

std::uint32_t TrackLength(const Bytes& file) {
    std::uint32_t length = 0;
    for (std::size_t i = TrackHeaderAt + 4; i < TrackHeaderAt + 8; ++i)
        length = length << 8 | file[i];
    return length;
}

void PeakOfLoad(benchmark::State& state, std::size_t trackBytes, Notes notes) {
    const Bytes file = GeneratedStyle(trackBytes, notes);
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
    const double track = TrackLength(file);
    state.counters["TrackBytes"] = track;
    state.counters["PeakBytes"] = static_cast<double>(peak);
    state.counters["PeakPerTrackByte"] = static_cast<double>(peak) / track;
    state.counters["OfBudget"] = static_cast<double>(peak) / (BudgetPerTrackByte * track + BudgetBase);
}

constexpr std::size_t MB = 1024 * 1024;

void Register() {
    for (std::size_t megabytes : {std::size_t{1}, std::size_t{20}}) {
        const std::string size = std::to_string(megabytes) + "MB";
        benchmark::RegisterBenchmark(("BM_LoadPeakMemory/" + size + "/spread").c_str(), PeakOfLoad,
                                     megabytes * MB, Notes::Spread)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
        benchmark::RegisterBenchmark(("BM_LoadPeakMemory/" + size + "/rhythm-running").c_str(), PeakOfLoad,
                                     megabytes * MB, Notes::RhythmRunning)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
        benchmark::RegisterBenchmark(("BM_LoadPeakMemory/" + size + "/one-byte-events").c_str(), PeakOfLoad,
                                     megabytes * MB, Notes::OneByteEvents)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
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
