// vorelin-cli ac7-info: what each AC7 file holds and every fault the reader finds in it.
#include "ac7/Ac7Reader.h"
#include "cli/CliSupport.h"
#include "cli/Commands.h"
#include "cli/Output.h"
#include "platform/FileIo.h"
#include "workspace/TextFormat.h"

#include <new>

namespace vorelin::cli {

namespace {

using json = nlohmann::ordered_json;

// Gives the words for the flag bits of a track's indicator, with the other bits masked off first.
// No flag, or a combination that matches no single case, gives an empty string and never null, so
// TrackText can test the first character without a null check.
const char* FlagText(std::uint8_t indicator) {
    switch (indicator & Ac7Format::FlagMask) {
    case Ac7Format::MajorOnlyFlag:
        return "major only";
    case Ac7Format::MinorOnlyFlag:
        return "minor only";
    case Ac7Format::NoChordSyncFlag:
        return "no chord sync";
    default:
        return "";
    }
}

// Builds a track's line from fixed columns followed by optional parts, each bringing its own
// leading spaces, so a part left out leaves no gap.
std::string TrackText(const Ac7TrackReport& track) {
    std::string text = Format("    %-10s %4zu notes %6llu ticks", Ac7PartName(track.Part), track.Notes,
                              static_cast<unsigned long long>(track.LengthTicks));
    // The starter bytes appear only for a decoded track outside the drum parts. ElementsJson
    // differs: it gives them for an undecoded track too, and null for a drum one.
    if (!track.InDrum && track.Decoded)
        text += Format("  starter %02X %02X %02X", track.Starter[0], track.Starter[1], track.Starter[2]);
    if (track.Empty)
        text += "  empty";
    if (*FlagText(track.Indicator) != '\0')
        text += std::string("  ") + FlagText(track.Indicator);
    return text;
}

// The order is bank, then program, to match the "bank/program" label that PrintText puts in front.
// The values are widened to unsigned because %u expects that type.
std::string MixerText(const Ac7MixerRecord& r) {
    return Format("%u/%u vol %u pan %u rev %u cho %u", unsigned{r[Ac7Mixer::Bank]},
                  unsigned{r[Ac7Mixer::Program]}, unsigned{r[Ac7Mixer::Volume]}, unsigned{r[Ac7Mixer::Pan]},
                  unsigned{r[Ac7Mixer::Reverb]}, unsigned{r[Ac7Mixer::Chorus]});
}

void PrintText(std::ostream& out, const std::string& path, const Ac7Report& report) {
    out << "file: " << path << '\n' << "size: " << report.FileSize << " bytes\n";
    // With an element count of 0 the generation, name and tempo are left out, while the notes and
    // problems below still print. PrintJson writes these members in either case.
    if (report.ElementCount > 0)
        out << "generation: " << report.ElementCount << " elements\n"
            << "name: \"" << TerminalText(Utf8(report.Name)) << "\"\n"
            << "tempo: " << unsigned{report.Tempo} << '\n';
    for (std::size_t e = 0; e < report.Elements.size(); ++e) {
        const Ac7ElementReport& element = report.Elements[e];
        out << Ac7ElementLine(report, e) << '\n';
        for (const Ac7TrackReport& track : element.Tracks)
            out << TrackText(track) << '\n';
        for (int p = 0; p < Ac7Parts; ++p) {
            // The mixer records of all elements lie in one flat list, Ac7Parts to an element: with
            // 8 parts, part 3 of the second element (e = 1) is record 8 * 1 + 3 = 11.
            const std::size_t r = Ac7Parts * e + static_cast<std::size_t>(p);
            // The list can be shorter than the elements call for, so a part without a record gets
            // no line.
            if (r < report.Mixer.size())
                out << Format("    mixer %-10s bank/program %s\n", Ac7PartName(p),
                              MixerText(report.Mixer[r]).c_str());
        }
    }
    for (const auto& note : report.Notes)
        out << "note: " << TerminalText(Utf8(note)) << '\n';
    for (const auto& problem : report.Problems)
        out << "problem: " << TerminalText(Utf8(problem)) << '\n';
    // Decided by Valid(), not by whether the loop above printed anything.
    if (report.Valid())
        out << "no problems\n";
}

// Each inner pair starts with a string, so the braces make a JSON object; ordered_json keeps the
// members in the order written here.
json MixerJson(const Ac7MixerRecord& r) {
    return {{"program", r[Ac7Mixer::Program]}, {"bank", r[Ac7Mixer::Bank]},
            {"volume", r[Ac7Mixer::Volume]},   {"pan", r[Ac7Mixer::Pan]},
            {"reverb", r[Ac7Mixer::Reverb]},   {"chorus", r[Ac7Mixer::Chorus]}};
}

json ElementsJson(const Ac7Report& report) {
    // Starts as an explicit array, so that a report without elements gives [] and not null.
    json elements = json::array();
    for (std::size_t e = 0; e < report.Elements.size(); ++e) {
        const Ac7ElementReport& element = report.Elements[e];
        json tracks = json::array();
        for (const Ac7TrackReport& t : element.Tracks)
            tracks.push_back({{"part", Ac7PartName(t.Part)},
                              {"indicator", t.Indicator},
                              {"notes", t.Notes},
                              {"events", t.Events},
                              {"length_ticks", t.LengthTicks},
                              {"empty", t.Empty},
                              {"starter", t.InDrum ? json(nullptr) : json(t.Starter)}});
        json mixer = json::array();
        // The index rises with p, so records can be missing only at the end: a record's position
        // in this array is still its part number, which the record itself does not carry.
        for (int p = 0; p < Ac7Parts; ++p)
            if (const std::size_t r = Ac7Parts * e + static_cast<std::size_t>(p); r < report.Mixer.size())
                mixer.push_back(MixerJson(report.Mixer[r]));
        // Numbers count from 1, as --element does, while the name lookup takes the index from 0.
        // The two arrays are made anew on each pass, so they can be moved from.
        elements.push_back({{"number", e + 1},
                            {"kind", Ac7ElementName(report.ElementCount, static_cast<int>(e))},
                            {"bars", element.Bars},
                            {"time_signature", Ac7TimeSignatureText(element)},
                            {"length_ticks", element.LengthTicks},
                            {"tracks", std::move(tracks)},
                            {"mixer", std::move(mixer)}});
    }
    return elements;
}

void PrintJson(std::ostream& out, const std::string& path, const Ac7Report& report) {
    PrintJsonLine(out, {{"file", path},
                        {"size", report.FileSize},
                        {"elements_count", report.ElementCount},
                        {"name", Utf8(report.Name)},
                        {"tempo", report.Tempo},
                        {"elements", ElementsJson(report)},
                        {"notes", Utf8(report.Notes)},
                        {"problems", Utf8(report.Problems)},
                        {"valid", report.Valid()}});
}

} // namespace

int RunAc7Info(const Ac7InfoOptions& options, std::ostream& out, std::ostream& err) {
    return ReportEachFile(
        options.Files, options.Json, out, err,
        [](const std::vector<std::uint8_t>& bytes) { return ReadAc7(bytes); }, PrintJson, PrintText);
}

} // namespace vorelin::cli
