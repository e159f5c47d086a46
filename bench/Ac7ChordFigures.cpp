// How the AC7 conversion treats the chords the style's part table gives each channel, over a folder
// of styles: the share of the notes of the sections used whose channel gets no track, the tracks
// flagged major-only or minor-only although their channel plays on both kinds of chord, and the
// pairs of tracks whose channels are alternatives (never sound on one chord) that sound together.
//   vorelin_ac7_chord_figures [STYLES_DIR]     (default: $VORELIN_STYLES, else the configured one)
#include "BenchSupport.h"
#include "ac7/Ac7Format.h"
#include "convert/Ac7Conversion.h"
#include "style/StyleLoader.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace vorelin::bench {
namespace {

namespace fs = std::filesystem;

// Chord types as the part table numbers them: 8 to 18 are minor, 34 is no chord held.
constexpr std::uint64_t MinorChords = 0x7FF00;
constexpr std::uint64_t EveryChord = (std::uint64_t{1} << 35) - 1;
constexpr std::uint64_t MajorChords = EveryChord & ~MinorChords;
constexpr std::uint64_t NoChord = std::uint64_t{1} << 34;
constexpr std::uint16_t EveryRoot = 0xFFF;

std::uint64_t Chords(const ttrack& entry) {
    return entry.PlaysOnChords == 0 ? EveryChord : entry.PlaysOnChords & EveryChord;
}

std::uint16_t Roots(const ttrack& entry) {
    return entry.PlaysOnRoots == 0 ? EveryRoot : entry.PlaysOnRoots & EveryRoot;
}

std::uint64_t Sounding(std::uint8_t flags) {
    if (flags == Ac7Format::MajorOnlyFlag)
        return MajorChords;
    return flags == Ac7Format::MinorOnlyFlag ? MinorChords : EveryChord;
}

struct Figures {
    long long Notes = 0;
    long long Unplaced = 0;
    int WrongMinorOnly = 0; // minor-only tracks whose channel plays on major chords too
    int WrongMajorOnly = 0;
    std::set<std::string> WrongMinorStyles;
    std::set<std::string> WrongMajorStyles;
    int AlternativesTogether = 0;
};

void Measure(const std::string& name, const Workspace& ws, const Ac7Conversion& conversion,
             Figures& figures) {
    std::set<int> sections;
    std::set<std::pair<int, int>> placed;
    for (const Ac7TrackSource& source : conversion.Sources) {
        sections.insert(source.Section);
        placed.insert({source.Section, source.Channel});
        const ttrack& entry = ws.StyleParts[source.Section][source.Channel];
        // Silent on chords of the kind its channel plays on.
        const std::uint64_t silent = Chords(entry) & ~Sounding(source.Flags) & ~NoChord;
        if (silent != 0) {
            const bool minorOnly = source.Flags == Ac7Format::MinorOnlyFlag;
            ++(minorOnly ? figures.WrongMinorOnly : figures.WrongMajorOnly);
            (minorOnly ? figures.WrongMinorStyles : figures.WrongMajorStyles).insert(name);
        }
    }
    for (const int s : sections)
        for (int c = 0; c < MidiChannels; ++c) {
            figures.Notes += ws.NoteOnCounts[s][c];
            if (placed.count({s, c}) == 0)
                figures.Unplaced += ws.NoteOnCounts[s][c];
        }
    const auto& sources = conversion.Sources;
    for (std::size_t i = 0; i < sources.size(); ++i)
        for (std::size_t j = i + 1; j < sources.size(); ++j) {
            const Ac7TrackSource& a = sources[i];
            const Ac7TrackSource& b = sources[j];
            if (a.Element != b.Element || a.Section != b.Section)
                continue;
            const ttrack& x = ws.StyleParts[a.Section][a.Channel];
            const ttrack& y = ws.StyleParts[b.Section][b.Channel];
            const bool alternatives = x.DestChannel == y.DestChannel &&
                                      ((Chords(x) & Chords(y)) == 0 || (Roots(x) & Roots(y)) == 0);
            if (alternatives && (Sounding(a.Flags) & Sounding(b.Flags)) != 0)
                ++figures.AlternativesTogether;
        }
}

int Run(const std::string& folder) {
    std::vector<fs::path> styles;
    for (const auto& item : fs::directory_iterator(folder))
        if (item.path().extension() == ".sty")
            styles.push_back(item.path());
    std::sort(styles.begin(), styles.end());
    SilentUi ui;
    for (const Ac7Generation generation : {Ac7Generation::Twelve, Ac7Generation::Six}) {
        Figures figures;
        for (const fs::path& path : styles) {
            auto ws = std::make_unique<Workspace>();
            LoadStyle(*ws, ui, path.string());
            const Ac7Conversion conversion = ConvertStyleToAc7(*ws, {generation, nullptr});
            if (conversion.Ok())
                Measure(path.filename().string(), *ws, conversion, figures);
        }
        std::printf("%d elements, %zu styles:\n", Ac7ElementCount(generation), styles.size());
        std::printf("  notes of the sections used on channels with no track: %lld of %lld (%.1f %%)\n",
                    figures.Unplaced, figures.Notes,
                    figures.Notes == 0
                        ? 0.0
                        : 100.0 * static_cast<double>(figures.Unplaced) / static_cast<double>(figures.Notes));
        std::printf("  minor-only tracks whose channel plays on major chords: %d in %zu styles\n",
                    figures.WrongMinorOnly, figures.WrongMinorStyles.size());
        std::printf("  major-only tracks whose channel plays on minor chords: %d in %zu styles\n",
                    figures.WrongMajorOnly, figures.WrongMajorStyles.size());
        std::printf("  pairs of alternative channels sounding on one chord: %d\n",
                    figures.AlternativesTogether);
    }
    return 0;
}

} // namespace
} // namespace vorelin::bench

int main(int argc, char** argv) {
    return vorelin::bench::Run(argc > 1 ? argv[1] : vorelin::bench::StylesFolder());
}
