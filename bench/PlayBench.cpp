// Offline playback speed on real styles: rendering a whole CKF section ("Main A", converted by
// "Convert now!") on the built-in synthesizer into a WAV file, as a multiple of real time; loading
// a sound font alone, which every render pays for first; and the CPU time of the player's schedule
// and of the MIDI file of the same section.
//
//   vorelin_play_bench [benchmark options]     styles from $VORELIN_STYLES, else the configured folder
//
// The counter x_realtime is the seconds of audio rendered per second of wall time, audio_s the
// length of one render. CPU is the whole process's, every thread's: the synthesizer's helpers count.
#include "BenchSupport.h"
#include "convert/SectionAssignment.h"
#include "midi/FluidSynthEngine.h"
#include "midi/FluidSynthOutput.h"
#include "midi/FluidSynthRender.h"
#include "platform/FileIo.h"
#include "platform/UiServices.h"
#include "playback/Audition.h"
#include "playback/MidiFileWriter.h"
#include "style/StyleLoader.h"
#include "workspace/MidiBytes.h"
#include "workspace/Workspace.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <system_error>
#include <vector>

namespace vorelin::bench {
namespace {

namespace fs = std::filesystem;

constexpr int MainA = 2;

// One CKF section of one style, as the section audition plays it.
struct Section {
    std::string Name;
    MemoryStream Stream;
    std::uint16_t Bpm = 0;
};

bool HasNotes(const Section& section) {
    const auto schedule = PlaySchedule(section.Stream, CkfTicksPerQuarter, section.Bpm, 1);
    return std::any_of(schedule.begin(), schedule.end(),
                       [](const TimedMessage& m) { return IsNoteOn(m.Status); });
}

// "Main A" of every style in the folder that plays notes there, in name order.
std::vector<Section> ReadSections(const std::string& folder) {
    std::vector<fs::path> paths;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().extension() == ".sty")
            paths.push_back(entry.path());
    std::sort(paths.begin(), paths.end());
    std::vector<Section> sections;
    auto ws = std::make_unique<Workspace>();
    SilentUi ui;
    for (const fs::path& path : paths) {
        LoadStyle(*ws, ui, path.string());
        ConvertStyle(*ws, ui);
        Section section{path.filename().string(), PatternSectionStream(*ws, MainA),
                        static_cast<std::uint16_t>(ws->TempoBpm)};
        if (HasNotes(section))
            sections.push_back(std::move(section));
    }
    return sections;
}

// The General MIDI sound fonts installed, each once (default-GM.sf2 is a link to one of them).
std::vector<std::string> InstalledSoundFonts() {
    std::vector<std::string> fonts;
    std::vector<fs::path> seen;
    for (const std::string& font : DefaultSoundFonts()) {
        std::error_code error;
        const fs::path real = fs::canonical(font, error);
        if (error || !fs::is_regular_file(real, error) ||
            std::find(seen.begin(), seen.end(), real) != seen.end())
            continue;
        seen.push_back(real);
        fonts.push_back(font);
    }
    return fonts;
}

std::string WavPath() {
    return (fs::temp_directory_path() /
            ("vorelin-play-bench-" + std::to_string(std::random_device{}()) + ".wav"))
        .string();
}

void RenderSection(benchmark::State& state, const Section* section, std::string font) {
    const RenderOptions options{{font}};
    const std::string wav = WavPath();
    double seconds = 0;
    // The schedule is made in each render, as vorelin-cli render makes it.
    for ([[maybe_unused]] auto _ : state) {
        std::int64_t endMs = 0;
        const auto schedule = PlaySchedule(section->Stream, CkfTicksPerQuarter, section->Bpm, 1, &endMs);
        seconds = RenderMessagesToWav(schedule, endMs, options, wav).Seconds;
    }
    std::error_code error;
    fs::remove(wav, error);
    state.counters["audio_s"] = seconds;
    state.counters["x_realtime"] =
        benchmark::Counter(seconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// What every render pays before its first frame: a synthesizer with the sound font loaded.
void LoadSoundFont(benchmark::State& state, std::string font) {
    for ([[maybe_unused]] auto _ : state) {
        fluid_settings_t* settings = new_fluid_settings();
        fluid_settings_setint(settings, "synth.lock-memory", 0);
        fluid_synth_t* synth = new_fluid_synth(settings);
        vorelin::UseOneSynthThread();
        const int id = fluid_synth_sfload(synth, font.c_str(), 1);
        benchmark::DoNotOptimize(id);
        delete_fluid_synth(synth);
        delete_fluid_settings(settings);
    }
}

// What opening the built-in synthesizer costs: a synthesizer, its sound font, an audio output (here
// FluidSynth's file driver, which needs no sound card), and closing it again.
void OpenBuiltInSynth(benchmark::State& state, std::string font) {
    const std::string wav = WavPath();
    FluidSynthOutput output(FluidSynthOptions{{font}, wav});
    for ([[maybe_unused]] auto _ : state) {
        MidiHandle handle = NoMidiHandle;
        if (!output.Open(0, handle)) {
            state.SkipWithError(output.LastError().c_str());
            break;
        }
        output.Close(handle);
    }
    std::error_code error;
    fs::remove(wav, error);
}

void Schedule(benchmark::State& state, const Section* section) {
    std::size_t messages = 0;
    for ([[maybe_unused]] auto _ : state) {
        const auto schedule = PlaySchedule(section->Stream, CkfTicksPerQuarter, section->Bpm, 1);
        messages = schedule.size();
        benchmark::DoNotOptimize(schedule.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(messages));
}

void MidiFile(benchmark::State& state, const Section* section) {
    for ([[maybe_unused]] auto _ : state) {
        const auto file = StreamToMidiFile(section->Stream, CkfTicksPerQuarter, section->Bpm, 1);
        benchmark::DoNotOptimize(file.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(section->Stream.Size()));
}

std::string FileName(const std::string& path) {
    return fs::path(path).filename().string();
}

} // namespace
} // namespace vorelin::bench

int main(int argc, char** argv) {
    using namespace vorelin::bench;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;

    const std::string folder = StylesFolder();
    std::vector<Section> sections; // the registered benchmarks point into it
    try {
        sections = ReadSections(folder);
    } catch (const std::exception& error) {
        std::cerr << "vorelin_play_bench: cannot read the styles in " << folder << ": " << error.what()
                  << "\n";
        return 1;
    }
    if (sections.empty()) {
        std::cerr << "vorelin_play_bench: no style in " << folder
                  << " plays notes in Main A (set VORELIN_STYLES)\n";
        return 1;
    }
    vorelin::InstallFluidLog(); // FluidSynth would print its warnings
    const std::vector<std::string> fonts = InstalledSoundFonts();
    if (fonts.empty())
        std::cerr << "vorelin_play_bench: no General MIDI sound font installed: no render measured\n";

    for (const Section& section : sections) {
        benchmark::RegisterBenchmark(("BM_PlaySchedule/" + section.Name).c_str(), Schedule, &section)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("BM_StreamToMidiFile/" + section.Name).c_str(), MidiFile, &section)
            ->Unit(benchmark::kMicrosecond);
    }
    for (const std::string& font : fonts) {
        benchmark::RegisterBenchmark(("BM_LoadSoundFont/" + FileName(font)).c_str(), LoadSoundFont, font)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MeasureProcessCPUTime();
        benchmark::RegisterBenchmark(("BM_OpenBuiltInSynth/" + FileName(font)).c_str(), OpenBuiltInSynth,
                                     font)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MeasureProcessCPUTime();
        for (const Section& section : sections)
            benchmark::RegisterBenchmark(("BM_RenderSection/" + FileName(font) + "/" + section.Name).c_str(),
                                         RenderSection, &section, font)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->MeasureProcessCPUTime();
    }

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
