// Conversion speed: each style from its bytes to a CKF image, and whole batches of all styles,
// on one core and on all of them.
#include "BenchSupport.h"
#include "ckf/CkfWriter.h"
#include "cli/System.h"
#include "convert/Ac7Conversion.h"
#include "convert/SectionAssignment.h"
#include "platform/UiServices.h"
#include "style/StyleLoader.h"
#include "workspace/Workspace.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace vorelin::bench {

using StyleSet = std::vector<std::pair<std::string, std::vector<std::uint8_t>>>;

namespace {

// What converting one style file costs: Load (the file already read), "Convert now!" and the CKF
// file image, which names the style after its file.
std::optional<std::vector<std::uint8_t>> LoadConvertSave(Workspace& ws, UiServices& ui,
                                                         const std::string& name,
                                                         const std::vector<std::uint8_t>& file) {
    LoadStyleImage(ws, ui, name, file);
    ConvertStyle(ws, ui);
    auto image = BuildCkfImage(ws, ui);
    benchmark::DoNotOptimize(image);
    benchmark::ClobberMemory();
    return image;
}

// The same style into a checked AC7 file of 12 elements, beside the CKF one.
void LoadConvertSaveAc7(Workspace& ws, UiServices& ui, const std::string& name,
                        const std::vector<std::uint8_t>& file) {
    LoadStyleImage(ws, ui, name, file);
    auto result = Ac7FileOf(ConvertStyleToAc7(ws, {Ac7Generation::Twelve, nullptr}));
    benchmark::DoNotOptimize(result);
    benchmark::ClobberMemory();
}

void BatchAc7(benchmark::State& state, const StyleSet* styles) {
    auto ws = std::make_unique<Workspace>();
    SilentUi ui;
    for ([[maybe_unused]] auto _ : state)
        for (const auto& [name, file] : *styles)
            LoadConvertSaveAc7(*ws, ui, name, file);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(styles->size()));
}

// How many styles of the set give other bytes in one workspace, loaded one after another, than in
// a workspace of their own, as vorelin-cli convert gives each file.
int StylesUnlikeTheCli(const StyleSet& styles) {
    auto ws = std::make_unique<Workspace>();
    SilentUi ui;
    int unlike = 0;
    for (const auto& [name, bytes] : styles) {
        const auto batch = LoadConvertSave(*ws, ui, name, bytes);
        auto own = std::make_unique<Workspace>();
        if (LoadConvertSave(*own, ui, name, bytes) != batch)
            ++unlike;
    }
    return unlike;
}

void OneStyle(benchmark::State& state, const std::string& name, const std::vector<std::uint8_t>* file) {
    auto ws = std::make_unique<Workspace>();
    SilentUi ui;
    for ([[maybe_unused]] auto _ : state)
        LoadConvertSave(*ws, ui, name, *file);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(file->size()));
    state.SetItemsProcessed(state.iterations());
}

// Every thread converts the whole set with its own workspace, as the CLI's -j does; with
// threads the items counted are summed, so items per second is styles per second in all. The
// figure is only worth having for the CLI's bytes: the run fails where the set gives others.
void Batch(benchmark::State& state, const StyleSet* styles) {
    if (state.thread_index() == 0) {
        const int unlike = StylesUnlikeTheCli(*styles);
        state.counters["UnlikeTheCli"] = unlike;
        if (unlike > 0)
            state.SkipWithError(
                (std::to_string(unlike) + " styles give other bytes than vorelin-cli").c_str());
    }
    auto ws = std::make_unique<Workspace>();
    SilentUi ui;
    std::int64_t bytes = 0;
    for (const auto& style : *styles)
        bytes += static_cast<std::int64_t>(style.second.size());
    for ([[maybe_unused]] auto _ : state) {
        for (const auto& [name, file] : *styles)
            LoadConvertSave(*ws, ui, name, file);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(styles->size()));
    state.SetBytesProcessed(state.iterations() * bytes);
}

} // namespace

void RegisterConvertBenchmarks(const StyleSet& styles) {
    for (const auto& [name, bytes] : styles) {
        benchmark::RegisterBenchmark(("BM_LoadConvertSave/" + name).c_str(), OneStyle, name, &bytes)
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RegisterBenchmark("BM_BatchAll", Batch, &styles)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_BatchAllAc7", BatchAc7, &styles)->Unit(benchmark::kMillisecond);
    // The cores this process may use, which can be fewer than the machine reports.
    const int cores = static_cast<int>(cli::AvailableCores());
    benchmark::RegisterBenchmark("BM_BatchAllThreads", Batch, &styles)
        ->Threads(cores)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
}

} // namespace vorelin::bench
