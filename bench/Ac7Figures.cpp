// How the AC7 files made of the real styles compare with the styles and with real AC7 files: where
// the notes land, how far apart the parts of an element end, the tempo, the part volumes, the drum
// notes' lengths and the downbeat hits that the track holds ahead of their section's marker.
// Prints the figures; run as vorelin_ac7_figures [STYLES_FOLDER [AC7_FOLDER]].
#include "BenchSupport.h"
#include "ac7/Ac7Events.h"
#include "ac7/Ac7Reader.h"
#include "convert/Ac7Conversion.h"
#include "platform/FileIo.h"
#include "style/StyleLoader.h"
#include "style/TrackEvent.h"
#include "tests/support/Ac7Placement.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vorelin::bench {

namespace {

namespace fs = std::filesystem;
using testing::PlacementsOf;

// In AC7 ticks at 96 to the beat, a beat holds eight 1/32 notes and 96 / 8 = 12.
constexpr double ThirtySecond = 12.0; // AC7 ticks
constexpr double TicksPerBeat = 96.0;
constexpr std::uint32_t MicrosecondsPerMinute = 60000000;

// Takes its own copy, because sorting would otherwise reorder the caller's figures. An even count
// gives the mean of the middle two: 1, 3, 4, 10 gives 3.5. An empty list gives 0, so the tables
// can print it without a special case.
double Median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t half = values.size() / 2;
    return values.size() % 2 == 1 ? values[half] : (values[half - 1] + values[half]) / 2;
}

// The extension is put in upper case before the comparison, so upperExtension must come in upper
// case with its dot, and files named .sty and .STY both match. A folder that cannot be opened
// gives an empty list, because the iterator gets an error code to fill.
std::vector<fs::path> FilesIn(const fs::path& folder, const std::string& upperExtension, bool recursive) {
    std::vector<fs::path> files;
    std::error_code error;
    const auto take = [&](const fs::directory_entry& entry) {
        std::string ext = entry.path().extension().string();
        // The unsigned char parameter matters: toupper is undefined for the negative values a
        // plain char can hold with non-ASCII names.
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::toupper(c); });
        if (entry.is_regular_file() && ext == upperExtension)
            files.push_back(entry.path());
    };
    if (recursive)
        for (const auto& entry : fs::recursive_directory_iterator(folder, error))
            take(entry);
    else
        for (const auto& entry : fs::directory_iterator(folder, error))
            take(entry);
    // Directory order is unspecified; sorting keeps the printed lines and the first of equal
    // extremes the same from run to run.
    std::sort(files.begin(), files.end());
    return files;
}

// The microseconds per quarter of the track's first tempo event, from the bytes the load kept.
std::uint32_t FirstTempo(const Workspace& ws) {
    ByteReader track(ws.Listing.Track);
    // Kept outside the loop and passed to every read, so that an event without a status byte of
    // its own can take the one before it.
    std::uint8_t running = Status::NoteOn;
    TrackEvent event;
    while (ReadTrackEvent(track, running, event)) {
        if (event.Kind != EventKind::Meta || event.MetaType != MetaType::Tempo)
            continue;
        // The end is clamped to the track's size, so a length that runs past the end of the data
        // gives a shorter payload instead of a read beyond the vector.
        std::vector<std::uint8_t> data(
            ws.Listing.Track.begin() + static_cast<std::ptrdiff_t>(event.PayloadAt),
            ws.Listing.Track.begin() + static_cast<std::ptrdiff_t>(std::min(event.PayloadAt + event.Length,
                                                                            ws.Listing.Track.size())));
        // A tempo event that yields 0 is passed over and the search goes on, so 0 as the result
        // means that no usable tempo was found.
        if (const std::uint32_t us = TempoMicroseconds(data.data(), data.size()); us > 0)
            return us;
    }
    return 0;
}

// Totals over all the styles measured; each Measure function adds to them, and they are printed
// once at the end.
struct StyleFigures {
    std::size_t Notes = 0, Early = 0, Late = 0, BeyondHalfTick = 0;
    double WorstEarly = 0;
    std::vector<double> EndSpreads; // per element with two parts or more, in ticks
    double WorstSpread = 0;
    std::string WorstSpreadAt;
    std::vector<double> Melodic, Drums; // volumes of parts with a track
    std::size_t DrumNotes = 0, ZeroLengthDrumNotes = 0, DrumNoteOffs = 0;
    std::size_t DownbeatsAtEnd = 0, DownbeatsInOwnElement = 0;
    std::size_t TempoStyles = 0, TempoOff = 0;
    std::vector<std::string> TempoLines;
};

// Compares each note's placed tick with its exact one. A negative error is early, a positive one
// late, and the same sign holds for the drift of the parts' ends.
void MeasurePlacement(const Workspace& ws, const std::string& name, const Ac7Conversion& conversion,
                      StyleFigures& f) {
    std::map<int, std::vector<double>> endDrift; // per element: each part's drift at its last note
    for (const auto& track : PlacementsOf(ws, conversion)) {
        for (const auto& note : track.Notes) {
            const double error = note.Placed - note.Exact;
            ++f.Notes;
            // The comparisons add 0 or 1. The bounds are inclusive: an error of exactly -12 ticks
            // counts as early, one of -11.9 only as more than half a tick off.
            f.Early += error <= -ThirtySecond;
            f.Late += error >= ThirtySecond;
            f.BeyondHalfTick += std::abs(error) > 0.5;
            // Starts from 0, so it stays 0 when no note is early.
            f.WorstEarly = std::min(f.WorstEarly, error);
            f.DownbeatsAtEnd += note.AtNextStart;
            f.DownbeatsInOwnElement += note.AheadOfMarker;
        }
        // A track without notes has no end to measure and adds nothing, so it cannot make up the
        // two parts that a spread needs.
        if (!track.Notes.empty())
            endDrift[track.Element].push_back(track.Notes.back().Placed - track.Notes.back().Exact);
    }
    for (const auto& [e, drifts] : endDrift) {
        if (drifts.size() < 2)
            continue;
        // The spread is the distance between the extremes, not the size of the drift: ends at -3,
        // 0.5 and 2 ticks give 5, while two parts both 4 ticks late give 0.
        const auto [low, high] = std::minmax_element(drifts.begin(), drifts.end());
        const double spread = *high - *low;
        f.EndSpreads.push_back(spread);
        // Strictly greater, so the first of equally wide spreads keeps its place in the report.
        if (spread > f.WorstSpread) {
            f.WorstSpread = spread;
            char text[160];
            std::snprintf(text, sizeof text, "%s, %s: parts end %.1f to %.1f ticks from their places",
                          name.c_str(), Ac7ElementName(Ac7ElementCount(conversion.Plan.Generation), e), *low,
                          *high);
            f.WorstSpreadAt = text;
        }
    }
}

void MeasureMixerAndDrums(const Ac7Conversion& conversion, StyleFigures& f) {
    for (const auto& element : conversion.Plan.Elements) {
        std::vector<bool> hasTrack(Ac7Parts, false);
        for (const auto& track : element.Tracks) {
            // Set before the drum check, since the volumes below are wanted for melodic parts too.
            hasTrack[static_cast<std::size_t>(track.Part)] = true;
            if (!IsAc7DrumPart(track.Part))
                continue;
            // The tick of the latest note-on for each note number, within this track only.
            std::map<int, std::uint32_t> on;
            for (const auto& event : track.Events) {
                // Codes above the MIDI data range are not note numbers and would distort the
                // counts.
                if (event.Code > MaxMidiData)
                    continue;
                if (event.Value > 0) {
                    ++f.DrumNotes;
                    on[event.Code] = event.Tick;
                } else {
                    ++f.DrumNoteOffs;
                    // Event ticks are compared directly: a note-on at tick 48 followed by its
                    // note-off at tick 48 has zero length, one at 49 does not.
                    if (auto it = on.find(event.Code); it != on.end() && it->second == event.Tick)
                        ++f.ZeroLengthDrumNotes;
                }
            }
        }
        // Runs over parts instead of tracks, so a part with several tracks in an element gives its
        // volume once, and a part without a track gives none.
        for (int p = 0; p < Ac7Parts; ++p)
            if (hasTrack[static_cast<std::size_t>(p)])
                (IsAc7DrumPart(p) ? f.Drums : f.Melodic)
                    .push_back(element.Mixer[static_cast<std::size_t>(p)][Ac7Mixer::Volume]);
    }
}

void MeasureTempo(const Workspace& ws, const std::string& name, const Ac7Conversion& conversion,
                  StyleFigures& f) {
    const std::uint32_t first = FirstTempo(ws);
    if (first == 0)
        return;
    ++f.TempoStyles;
    // Half the divisor is added first to round to the nearest whole tempo. With 508475
    // microseconds, 60000000 / 508475 would truncate to 117, but 60254237 / 508475 gives 118.
    const std::uint32_t starting = (MicrosecondsPerMinute + first / 2) / first;
    if (conversion.Plan.Tempo == starting)
        return;
    ++f.TempoOff;
    char text[160];
    std::snprintf(text, sizeof text, "%s: starts at %u BPM, the last tempo %u, written %u", name.c_str(),
                  starting, ws.TempoBpm, unsigned{conversion.Plan.Tempo});
    f.TempoLines.push_back(text);
}

// One workspace serves all the styles, so each must be measured before the next is loaded: the
// tempo figure reads the track bytes still held in it.
void PrintStyleFigures(const std::string& folder) {
    StyleFigures f;
    std::size_t styles = 0;
    SilentUi ui;
    auto ws = std::make_unique<Workspace>();
    for (const fs::path& path : FilesIn(folder, ".STY", false)) {
        // Styles with an incomplete track or a failed conversion are left out of every figure,
        // including the count of styles.
        if (!LoadStyle(*ws, ui, path.string()).TrackComplete)
            continue;
        const Ac7Conversion conversion = ConvertStyleToAc7(*ws, {Ac7Generation::Twelve, nullptr});
        if (!conversion.Ok())
            continue;
        ++styles;
        const std::string name = path.filename().string();
        MeasurePlacement(*ws, name, conversion, f);
        MeasureMixerAndDrums(conversion, f);
        MeasureTempo(*ws, name, conversion, f);
    }
    // A percentage that is 0 when there is nothing to divide by, as when no style could be
    // converted.
    const auto share = [](std::size_t part, std::size_t whole) {
        return whole == 0 ? 0.0 : 100.0 * static_cast<double>(part) / static_cast<double>(whole);
    };
    std::printf("Real styles made into 12-element AC7 files: %zu (%s)\n", styles, folder.c_str());
    std::printf("  notes placed: %zu; 1/32 or more early: %.1f %%, late: %.1f %%; more than half a tick off: "
                "%.1f %%; the earliest %.1f ticks (%.2f beats)\n",
                f.Notes, share(f.Early, f.Notes), share(f.Late, f.Notes), share(f.BeyondHalfTick, f.Notes),
                f.WorstEarly, f.WorstEarly / TicksPerBeat);
    std::size_t apart = 0;
    for (double spread : f.EndSpreads)
        apart += spread > 1.0;
    std::printf(
        "  elements whose parts end more than a tick apart: %zu of %zu; median spread %.1f ticks, the "
        "widest %.1f ticks (%.2f beats): %s\n",
        apart, f.EndSpreads.size(), Median(f.EndSpreads), f.WorstSpread, f.WorstSpread / TicksPerBeat,
        f.WorstSpreadAt.c_str());
    std::printf("  tempo other than the style's starting tempo: %zu of %zu styles\n", f.TempoOff,
                f.TempoStyles);
    for (const auto& line : f.TempoLines)
        std::printf("    %s\n", line.c_str());
    std::printf("  part volumes: median %.0f melodic (%zu parts), %.0f drums (%zu parts)\n",
                Median(f.Melodic), f.Melodic.size(), Median(f.Drums), f.Drums.size());
    std::printf("  drum notes: %zu, note-offs %zu, of zero length %zu (%.1f %%)\n", f.DrumNotes,
                f.DrumNoteOffs, f.ZeroLengthDrumNotes, share(f.ZeroLengthDrumNotes, f.DrumNotes));
    std::printf(
        "  downbeat hits ahead of their section's marker: %zu placed at the end of the element before, "
        "%zu at the start of their own\n",
        f.DownbeatsAtEnd, f.DownbeatsInOwnElement);
}

// One set for each element count, so files of different sizes are not mixed in a median.
struct RealFigures {
    std::vector<double> Melodic, Drums;
    std::size_t DrumTracks = 0, DrumTracksWithoutOffs = 0, DrumOffs = 0;
    std::map<std::uint64_t, std::size_t> DrumLengths;
};

void MeasureRealFile(const std::vector<std::uint8_t>& bytes, std::map<int, RealFigures>& figures) {
    Ac7Image image;
    const Ac7Report report = ReadAc7(bytes, image);
    if (!report.Valid())
        return;
    RealFigures& f = figures[report.ElementCount];
    for (std::size_t e = 0; e < report.Elements.size(); ++e) {
        std::vector<bool> notes(Ac7Parts, false);
        for (const Ac7TrackReport& t : report.Elements[e].Tracks) {
            // The test for a negative part must come before the part is used as an index.
            if (t.Part < 0 || t.Notes == 0)
                continue;
            notes[static_cast<std::size_t>(t.Part)] = true;
            if (!t.InDrum)
                continue;
            ++f.DrumTracks;
            std::map<int, std::uint64_t> on;
            std::uint64_t time = 0;
            std::size_t offs = 0;
            ForEachAc7Event(image.DrumTracks[t.Index], [&](const Ac7Event& ev) {
                // The time advances before the filter, because other events carry ticks too. A
                // note-on, a controller 6 ticks later and a note-off 6 ticks after that make a
                // note of 12 ticks.
                time += Ac7EventTicks(ev);
                if (!IsAc7Note(ev.Code))
                    return;
                if (ev.Value > 0) {
                    // A note struck again before its note-off is measured from the later stroke.
                    on[ev.Code] = time;
                } else if (auto it = on.find(ev.Code); it != on.end()) {
                    ++offs;
                    ++f.DrumLengths[time - it->second];
                    // Removing the entry lets each note-on be measured once; a further note-off
                    // finds nothing and is not counted.
                    on.erase(it);
                }
            });
            f.DrumOffs += offs;
            // Counts a track where no note-off closed a note, even if it holds stray ones.
            f.DrumTracksWithoutOffs += offs == 0;
        }
        // The mixer list is flat, with eight parts to an element: element 2, part 3 is at 8 * 2 +
        // 3 = 19.
        for (int p = 0; p < Ac7Parts; ++p)
            if (notes[static_cast<std::size_t>(p)])
                (IsAc7DrumPart(p) ? f.Drums : f.Melodic)
                    .push_back(report.Mixer[8 * e + static_cast<std::size_t>(p)][Ac7Mixer::Volume]);
    }
}

void PrintRealFigures(const std::string& folder) {
    std::map<int, RealFigures> figures;
    for (const fs::path& path : FilesIn(folder, ".AC7", true))
        MeasureRealFile(ReadWholeFile(path.string()), figures);
    std::printf("Real AC7 files (%s), parts with notes:\n", folder.c_str());
    for (const auto& [count, f] : figures) {
        std::printf(
            "  %d elements: median volume %.0f melodic (%zu parts), %.0f drums (%zu parts); drum tracks "
            "with notes %zu, without note-offs %zu; drum note lengths, most common:",
            count, Median(f.Melodic), f.Melodic.size(), Median(f.Drums), f.Drums.size(), f.DrumTracks,
            f.DrumTracksWithoutOffs);
        // The count goes first in the pair so that sorting ranks by frequency; the length only
        // settles ties.
        std::vector<std::pair<std::size_t, std::uint64_t>> lengths;
        for (const auto& [length, n] : f.DrumLengths)
            lengths.push_back({n, length});
        // Sorting through reverse iterators puts the largest first, and the longer of two equally
        // common lengths ahead.
        std::sort(lengths.rbegin(), lengths.rend());
        // DrumOffs cannot be 0 here: it grows by one with every length recorded, so a list with
        // entries means a nonzero divisor.
        for (std::size_t i = 0; i < lengths.size() && i < 4; ++i)
            std::printf(" %llu ticks %.0f %%", static_cast<unsigned long long>(lengths[i].second),
                        100.0 * static_cast<double>(lengths[i].first) / static_cast<double>(f.DrumOffs));
        std::printf("\n");
    }
}

} // namespace

} // namespace vorelin::bench

int main(int argc, char** argv) {
    using namespace vorelin::bench;
    const std::string styles = argc > 1 ? argv[1] : StylesFolder();
    // Without a second argument the AC7 files are looked for beside the styles folder: data/styles
    // leads to data/ac7.
    const std::string ac7 = argc > 2 ? argv[2] : (fs::path(styles).parent_path() / "ac7").string();
    PrintRealFigures(ac7);
    PrintStyleFigures(styles);
    return 0;
}
