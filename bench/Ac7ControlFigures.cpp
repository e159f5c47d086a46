// What the AC7 conversion makes of the styles' control events (controllers, pitch bend, pressure),
// over a folder of styles: the events of the sections the elements take, those of the channels
// that got a track, the AC7 control events written by code, what had no place by kind, and the
// file sizes with the checker's verdict.
//   vorelin_ac7_control_figures [STYLES_DIR]     (default: $VORELIN_STYLES, else the configured one)
#include "BenchSupport.h"
#include "convert/Ac7Controls.h"
#include "style/SectionControls.h"
#include "style/StyleLoader.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace vorelin::bench {
namespace {

namespace fs = std::filesystem;

struct Figures {
    std::size_t InSections = 0; // every channel's control events in the sections the elements take
    std::size_t OfTracks = 0;   // those of the channels with a track, within their elements
    std::size_t Written = 0;
    std::size_t Files = 0, Refused = 0;
    std::map<unsigned, std::size_t> ByCode;
    std::map<unsigned, std::size_t> Uncarried;
    std::vector<std::size_t> Sizes;
};

void Measure(const std::string& name, const Workspace& ws, const Ac7Conversion& conversion, Figures& f) {
    std::set<int> sections;
    std::size_t inSections = 0, ofTracks = 0, written = 0;
    for (const Ac7TrackSource& source : conversion.Sources) {
        sections.insert(source.Section);
        ofTracks += source.Controls;
        for (const auto& [kind, count] : source.Uncarried)
            f.Uncarried[kind] += count;
    }
    for (const int s : sections)
        for (int c = 0; c < MidiChannels; ++c)
            inSections += ReadSectionControls(ws, s, c).Events.size();
    for (const Ac7ElementPlan& element : conversion.Plan.Elements)
        for (const Ac7TrackPlan& track : element.Tracks)
            for (const Ac7TimedEvent& event : track.Events)
                if (IsAc7ControlCode(event.Code)) {
                    ++written;
                    ++f.ByCode[event.Code];
                }
    const Ac7FileResult file = Ac7FileOf(conversion);
    ++f.Files;
    if (file.Ok())
        f.Sizes.push_back(file.Bytes.size());
    else
        ++f.Refused;
    f.InSections += inSections;
    f.OfTracks += ofTracks;
    f.Written += written;
    std::printf("  %-28s %6zu in sections, %6zu of tracks, %6zu written, %6zu bytes%s\n", name.c_str(),
                inSections, ofTracks, written, file.Bytes.size(), file.Ok() ? "" : " REFUSED");
}

void Print(const Figures& f) {
    std::printf("  control events: %zu in the sections used, %zu of the channels with a track, %zu written\n",
                f.InSections, f.OfTracks, f.Written);
    std::printf("  written by code:");
    for (const auto& [code, count] : f.ByCode)
        std::printf(" %02X %zu", code, count);
    std::printf("\n  left out by kind (controller number; 128 channel pressure, 129 key pressure, 130 "
                "parameter data):");
    for (const auto& [kind, count] : f.Uncarried)
        std::printf(" %u: %zu", kind, count);
    std::vector<std::size_t> sizes = f.Sizes;
    std::sort(sizes.begin(), sizes.end());
    if (sizes.empty()) {
        std::printf("\n  no file written (%zu refused)\n", f.Refused);
        return;
    }
    const std::size_t half = sizes.size() / 2;
    const double median = sizes.size() % 2 == 1 ? static_cast<double>(sizes[half])
                                                : static_cast<double>(sizes[half - 1] + sizes[half]) / 2.0;
    std::printf(
        "\n  files: %zu checked and written, %zu refused; bytes min %zu, median %.0f, max %zu (limit %zu)\n",
        sizes.size(), f.Refused, sizes.front(), median, sizes.back(), MaxAc7FileSize);
}

int Run(const std::string& folder) {
    std::vector<fs::path> styles;
    for (const auto& item : fs::directory_iterator(folder))
        if (item.path().extension() == ".sty")
            styles.push_back(item.path());
    std::sort(styles.begin(), styles.end());
    SilentUi ui;
    for (const Ac7Generation generation : {Ac7Generation::Twelve, Ac7Generation::Six}) {
        std::printf("%d elements, %zu styles:\n", Ac7ElementCount(generation), styles.size());
        Figures figures;
        for (const fs::path& path : styles) {
            auto ws = std::make_unique<Workspace>();
            LoadStyle(*ws, ui, path.string());
            const Ac7Conversion conversion = ConvertStyleToAc7(*ws, {generation, nullptr});
            if (conversion.Ok())
                Measure(path.filename().string(), *ws, conversion, figures);
        }
        Print(figures);
    }
    return 0;
}

} // namespace
} // namespace vorelin::bench

int main(int argc, char** argv) {
    return vorelin::bench::Run(argc > 1 ? argv[1] : vorelin::bench::StylesFolder());
}
