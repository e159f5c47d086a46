// How well a real play keeps time, and what its busy wait costs: CKF sections of the demo style
// played by the window's command on the program's own clock, into an output that notes when each
// message is sent. Each message's lateness is measured against the player's own schedule, the sum
// of the rounded waits before it, from the moment the port was opened; the figures are its median,
// 99th percentile and maximum (negative: early), and the CPU time the play took for each second
// it lasted. One play per benchmark: a play takes its own length in real time.
#include "convert/SectionAssignment.h"
#include "demo/DemoStyle.h"
#include "platform/SteadyClock.h"
#include "playback/Audition.h"
#include "playback/Player.h"
#include "tests/support/RecordingUi.h"
#include "workspace/NameTables.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace vorelin::bench {

namespace {

using Clock = std::chrono::steady_clock;

// Sends nothing anywhere; keeps the moment of the open and of each send.
class TimestampingOutput : public MidiOutput {
public:
    int DeviceCount() override { return 1; }
    std::string DeviceName(std::int32_t device) override { return device == 0 ? "timestamps" : ""; }
    std::string DeviceFullName(std::int32_t device) override { return DeviceName(device); }
    bool Open(std::int32_t device, MidiHandle& handle) override {
        handle = device == 0 ? ++m_lastHandle : NoMidiHandle;
        Opened = Clock::now();
        Sends.clear();
        Sends.reserve(MaxSends);
        return device == 0;
    }
    bool SendShortMessage(MidiHandle /*handle*/, std::uint32_t /*message*/) override {
        Sends.push_back(Clock::now());
        return true;
    }
    void Reset(MidiHandle /*handle*/) override {}
    void Close(MidiHandle /*handle*/) override {}

    static constexpr std::size_t MaxSends = 100000;
    Clock::time_point Opened;
    std::vector<Clock::time_point> Sends;

private:
    MidiHandle m_lastHandle = NoMidiHandle;
};

double CpuSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// When the player means to send each message, in ms after the open: the sum of the waits so far.
std::vector<double> Schedule(MemoryStream stream, std::uint16_t bpm) {
    std::vector<double> at;
    std::int64_t total = 0;
    stream.Seek(0);
    for (TimedEvent event; ReadTimedEvent(stream, event);) {
        total += WaitMs(DelayTicks(event), CkfTicksPerQuarter, bpm);
        if (!IsRest(event))
            at.push_back(static_cast<double>(total));
    }
    return at;
}

double Percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
    return values[index];
}

void PlaySection(benchmark::State& state, int j) {
    auto loaded = testing::LoadBytes(demo::DemoStyle());
    Workspace& ws = loaded->ws;
    ConvertStyle(ws, loaded->ui);
    const std::vector<double> schedule =
        Schedule(PatternSectionStream(ws, j), static_cast<std::uint16_t>(ws.TempoBpm));
    TimestampingOutput midi;
    SteadyClock clock;
    std::vector<double> lateness;
    double cpu = 0;
    double wall = 0;
    for ([[maybe_unused]] auto _ : state) {
        const double cpuBefore = CpuSeconds();
        const Clock::time_point before = Clock::now();
        PlayCkfSection(ws, loaded->ui, midi, clock, j);
        wall += std::chrono::duration<double>(Clock::now() - before).count();
        cpu += CpuSeconds() - cpuBefore;
        if (midi.Sends.size() != schedule.size()) {
            state.SkipWithError("the play did not send every message");
            return;
        }
        for (std::size_t i = 0; i < schedule.size(); ++i)
            lateness.push_back(
                std::chrono::duration<double, std::milli>(midi.Sends[i] - midi.Opened).count() - schedule[i]);
    }
    state.counters["messages"] = static_cast<double>(schedule.size());
    state.counters["late_p50_ms"] = Percentile(lateness, 0.5);
    state.counters["late_p99_ms"] = Percentile(lateness, 0.99);
    state.counters["late_max_ms"] = *std::max_element(lateness.begin(), lateness.end());
    state.counters["late_min_ms"] = *std::min_element(lateness.begin(), lateness.end());
    state.counters["cpu_s_per_s"] = cpu / wall;
}

// "Main A": four bars of eighths at 120 beats per minute; "Fill In BB": one bar of sixteenths.
constexpr int MainA = 2;
constexpr int FillInBB = 6;

BENCHMARK_CAPTURE(PlaySection, MainA, MainA)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PlaySection, FillInBB, FillInBB)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vorelin::bench

BENCHMARK_MAIN();
