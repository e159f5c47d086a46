// The AC7 selections of play, audition and render.
#include "cli/Ac7Cli.h"
#include "cli/CliSupport.h"
#include "cli/Output.h"
#include "platform/FileIo.h"
#include "playback/Ac7Audition.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <new>

namespace vorelin::cli {

namespace {

constexpr int WholeElement = -1; // Ac7ElementPlay's part for every part of the element

// Takes a number first and a name second. "3" gives index 2, since users count elements from 1 and
// the code from 0. "3a" or "+3" is not a number to DecimalNumber, so it is compared with the names
// and then refused.
int ElementOf(const char* option, const std::string& text) {
    const int number = DecimalNumber(text);
    if (number >= 1 && number <= Ac7MaxElements)
        return number - 1;
    // The test on number keeps an out-of-range number such as "0" or "13" away from the names, so
    // it goes straight to the error.
    for (int e = 0; number < 0 && e < Ac7MaxElements; ++e)
        if (Lower(text) == Lower(Ac7ElementName(Ac7MaxElements, e)))
            return e;
    throw CLI::ValidationError(
        option, "'" + text +
                    "' is not an AC7 element: give 1 to 12 or a name as \"Intro\", "
                    "\"Variation 1\" .. \"Variation 4\", \"Fill 1\" .. \"Fill 4\", \"Ending\"");
}

// Parts count from 0 for the user too, so "2" is returned as it is, unlike the element numbers of
// ElementOf.
int PartOf(const std::string& text) {
    const int number = DecimalNumber(text);
    if (number >= 0 && number < Ac7Parts)
        return number;
    for (int p = 0; number < 0 && p < Ac7Parts; ++p)
        if (Lower(text) == Lower(Ac7PartName(p)))
            return p;
    throw CLI::ValidationError("--part",
                               "'" + text +
                                   "' is not an AC7 part: give 0 to 7 or one of Percussion, Drum, Bass, "
                                   "Chord 1 .. Chord 5");
}

// "Variation 1 (element 2", to be closed by the caller.
std::string ElementText(int element) {
    // The name comes from the table for Ac7MaxElements, the one ElementOf searches, so a printed
    // name can be typed back as an option.
    return std::string(Ac7ElementName(Ac7MaxElements, element)) + " (element " + std::to_string(element + 1);
}

} // namespace

Selection ParseAc7Selection(const SelectionOptions& options) {
    if (!options.Channel.empty() || !options.Section.empty())
        throw CLI::ValidationError("--channel, --section",
                                   "an AC7 file has elements and parts: choose --element E or --part E P");
    // Equal emptiness means that both options or neither were given; after this exactly one of
    // them has values.
    if (options.Element.empty() == options.Part.empty())
        throw CLI::ValidationError("--element, --part",
                                   "give one of --element E and --part E P for an AC7 file");
    if (!options.Element.empty())
        return Ac7ElementSelection{ElementOf("--element", options.Element.front())};
    // Both indexes below rely on this check.
    if (options.Part.size() != 2)
        throw CLI::ValidationError("--part", "give E P once");
    // "2 0" gives element index 1 and part index 0: only the element is shifted.
    return Ac7PartSelection{ElementOf("--part", options.Part[0]), PartOf(options.Part[1])};
}

int LoadAc7File(const std::string& path, const std::vector<std::uint8_t>& bytes, LoadedFile& loaded,
                std::ostream& err) {
    // Filled apart from loaded, which gets it only when the report is valid; after a failure
    // loaded.Ac7 is as it was before the call.
    auto ac7 = std::make_shared<LoadedAc7>();
    ac7->Report = ReadAc7(bytes, ac7->Image);
    if (!ac7->Report.Valid()) {
        ReportFileError(err, path,
                        "not an AC7 file the program can play: it has " +
                            std::to_string(ac7->Report.Problems.size()) +
                            (ac7->Report.Problems.size() == 1 ? " problem" : " problems") +
                            " (see vorelin-cli ac7-info)");
        for (const std::string& problem : ac7->Report.Problems)
            err << "problem: " << TerminalText(Utf8(problem)) << '\n';
        return ExitFailed;
    }
    loaded.Ac7 = std::move(ac7);
    return ExitOk;
}

std::string Ac7SelectionText(const Ac7ElementSelection& selection) {
    return ElementText(selection.Element) + ")";
}

std::string Ac7SelectionText(const Ac7PartSelection& selection) {
    // Element 1 with part 2 reads "Bass of Variation 1 (element 2, part 2)": the element is shown
    // from 1, the part from 0, as both are typed.
    return std::string(Ac7PartName(selection.Part)) + " of " + ElementText(selection.Element) + ", part " +
           std::to_string(selection.Part) + ")";
}

PlayableStream Ac7SelectionStream(const LoadedAc7& ac7, const Ac7ElementSelection& selection) {
    return Ac7ElementPlay(ac7.Image, ac7.Report, selection.Element, WholeElement);
}

PlayableStream Ac7SelectionStream(const LoadedAc7& ac7, const Ac7PartSelection& selection) {
    return Ac7ElementPlay(ac7.Image, ac7.Report, selection.Element, selection.Part);
}

} // namespace vorelin::cli
