// The benchmarks' entry point: finds the styles, reads each file once, registers one Load
// benchmark per style and then the conversion benchmarks (ConvertBench.cpp) and those of the
// texts made on demand (ListingBench.cpp).
//
//   vorelin_bench [benchmark options]     styles from $VORELIN_STYLES, else the configured folder
#include "BenchSupport.h"
#include "platform/FileIo.h"
#include "platform/UiServices.h"
#include "style/StyleLoader.h"
#include "workspace/Workspace.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vorelin::bench {

// File name and contents of each style, in name order.
using StyleSet = std::vector<std::pair<std::string, std::vector<std::uint8_t>>>;

void RegisterConvertBenchmarks(const StyleSet& styles);
void RegisterListingBenchmarks(const StyleSet& styles);

namespace {

StyleSet ReadStyles(const std::string& folder) {
    std::vector<std::filesystem::path> paths;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.is_regular_file() && entry.path().extension() == ".sty")
            paths.push_back(entry.path());
    }
    std::sort(paths.begin(), paths.end());
    StyleSet styles;
    for (const auto& path : paths)
        styles.emplace_back(path.filename().string(), ReadWholeFile(path.string()));
    return styles;
}

// Load as the command does it, from the reset on, on a file already in memory.
void Load(benchmark::State& state, const std::vector<std::uint8_t>* file) {
    auto ws = std::make_unique<Workspace>();
    SilentUi ui;
    for ([[maybe_unused]] auto _ : state) {
        ResetForLoad(*ws);
        ReadStyle(*ws, ui, *file);
        benchmark::DoNotOptimize(ws->SectionCount);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(file->size()));
}

} // namespace
} // namespace vorelin::bench

int main(int argc, char** argv) {
    using namespace vorelin::bench;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;

    const std::string folder = StylesFolder();
    StyleSet styles; // the registered benchmarks point into it; they all run before main returns
    try {
        styles = ReadStyles(folder);
    } catch (const std::exception& error) {
        std::cerr << "vorelin_bench: cannot read the styles in " << folder << ": " << error.what() << "\n";
        return 1;
    }
    if (styles.empty()) {
        std::cerr << "vorelin_bench: no *.sty files in " << folder << " (set VORELIN_STYLES to a folder)\n";
        return 1;
    }

    for (const auto& [name, bytes] : styles)
        benchmark::RegisterBenchmark(("BM_Load/" + name).c_str(), Load, &bytes)
            ->Unit(benchmark::kMicrosecond);
    RegisterConvertBenchmarks(styles);
    RegisterListingBenchmarks(styles);

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
