#pragma once
// The AC7 side of vorelin-cli: convert --format ac7, ac7-info, and the AC7 selections of play,
// audition and render (--element E, --part E P).
#include "ac7/Ac7Image.h"
#include "ac7/Ac7Reader.h"
#include "cli/Commands.h"
#include "cli/ConvertBatch.h"
#include "cli/Selection.h"

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace vorelin::cli {

// An AC7 file read for a selection.
struct LoadedAc7 {
    Ac7Image Image;
    Ac7Report Report;
};

// Whether convert writes AC7: --format ac7, or an -o that ends in .ac7.
bool WantsAc7(const ConvertOptions& options);
// The generation --generation asks for.
Ac7Generation GenerationOf(const ConvertOptions& options);
// convert of AC7 files: reads the --tone-map, then runs the batch that every format shares
// (cli/ConvertBatch.h) with what AC7 plugs into it.
int RunAc7Convert(const ConvertOptions& options, std::ostream& out, std::ostream& err);

// What convert --format ac7 makes of one input (report.Input) with its default options: the AC7
// file of 12 elements, or nothing with the reason in report.Error. For send, which converts on
// the way exactly as convert does.
std::optional<std::vector<std::uint8_t>> ConvertToAc7(Workspace& ws, ConvertReport& report);

// --element E and --part E P for an AC7 file: E from 1 to 12 or an element's name ("Variation 1"),
// P from 0 to 7 or a part's name ("Drum"). Throws CLI::ValidationError with the reason.
Selection ParseAc7Selection(const SelectionOptions& options);
// Reads the AC7 file into loaded.Ac7; ExitFailed, after listing its problems on err, for one the
// program cannot play. LoadSelection then checks the element against the file's element count.
int LoadAc7File(const std::string& path, const std::vector<std::uint8_t>& bytes, LoadedFile& loaded,
                std::ostream& err);
// "Variation 1 (element 2)", "Drum of Variation 1 (element 2, part 1)".
std::string Ac7SelectionText(const Ac7ElementSelection& selection);
std::string Ac7SelectionText(const Ac7PartSelection& selection);
PlayableStream Ac7SelectionStream(const LoadedAc7& ac7, const Ac7ElementSelection& selection);
PlayableStream Ac7SelectionStream(const LoadedAc7& ac7, const Ac7PartSelection& selection);

} // namespace vorelin::cli
