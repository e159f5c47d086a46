// The texts made on demand, for the largest style: every row of its event listing, and the
// conversion log of its longest part.
#include "BenchSupport.h"
#include "convert/PartConverter.h"
#include "platform/UiServices.h"
#include "style/EventListing.h"
#include "style/StyleLoader.h"
#include "workspace/ConversionLog.h"
#include "workspace/Workspace.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vorelin::bench {

using StyleSet = std::vector<std::pair<std::string, std::vector<std::uint8_t>>>;

namespace {

// The workspace is emptied before the read, in the same order as the load benchmark; the caller
// owns the result, loaded but not yet converted.
std::unique_ptr<Workspace> Loaded(const std::vector<std::uint8_t>& file, UiServices& ui) {
    auto ws = std::make_unique<Workspace>();
    ResetForLoad(*ws);
    ReadStyle(*ws, ui, file);
    return ws;
}

void AllListingRows(benchmark::State& state, const std::vector<std::uint8_t>* file) {
    SilentUi ui;
    const auto ws = Loaded(*file, ui);
    // Loading and counting happen before the timed loop, so only the making of row texts is
    // measured.
    const std::size_t rows = EventListingRowCount(*ws);
    for ([[maybe_unused]] auto _ : state) {
        for (std::size_t row = 0; row < rows; ++row) {
            ListingRow text = EventListingRow(*ws, row);
            benchmark::DoNotOptimize(text);
        }
    }
    // Items are rows, so the rate reads as rows per second: 3 iterations over 1000 rows count as
    // 3000.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(rows));
}

// The section and channel with the most note records, converted into one part.
void LongestPartLog(benchmark::State& state, const std::vector<std::uint8_t>* file) {
    SilentUi ui;
    const auto ws = Loaded(*file, ui);
    // Section 0, channel 0 stands if no stream is larger; the strict comparison keeps the first of
    // equals, so sizes 40, 90, 90 choose the second.
    int longestSection = 0;
    int longestChannel = 0;
    for (int s = 0; s < MaxStyleSections; ++s)
        for (int c = 0; c < MidiChannels; ++c)
            if (ws->ChannelStreams[s][c]->Size() >
                ws->ChannelStreams[longestSection][longestChannel]->Size()) {
                longestSection = s;
                longestChannel = c;
            }
    // Converted once, ahead of the timing: the loop then only turns the log left in the workspace
    // into text.
    ConvertPart(*ws, ui, longestSection, longestChannel, 0, 0);
    std::size_t lines = 0;
    for ([[maybe_unused]] auto _ : state) {
        const std::vector<std::string> text = ConversionLogLines(*ws);
        // Overwritten on each pass, so the item count below takes the last pass's lines for every
        // iteration.
        lines = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(lines));
}

} // namespace

// The benchmarks keep a pointer into styles and run later, so the set must outlive the run
// unchanged.
void RegisterListingBenchmarks(const StyleSet& styles) {
    // Largest by file bytes, not by listing rows; an empty set gives end(), which must not be
    // dereferenced.
    const auto largest = std::max_element(styles.begin(), styles.end(), [](const auto& a, const auto& b) {
        return a.second.size() < b.second.size();
    });
    if (largest == styles.end())
        return;
    benchmark::RegisterBenchmark(("BM_EventListingAllRows/" + largest->first).c_str(), AllListingRows,
                                 &largest->second)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("BM_ConversionLogLines/" + largest->first).c_str(), LongestPartLog,
                                 &largest->second)
        ->Unit(benchmark::kMicrosecond);
}

} // namespace vorelin::bench
