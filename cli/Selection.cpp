#include "cli/Selection.h"

#include "ckf/CkfFormat.h"
#include "ckf/CkfLoader.h"
#include "cli/Ac7Cli.h"
#include "cli/CliSupport.h"
#include "cli/Output.h"
#include "convert/SectionAssignment.h"
#include "platform/FileIo.h"
#include "playback/Audition.h"
#include "playback/Player.h"
#include "style/StyleLoader.h"
#include "workspace/ChannelListing.h"
#include "workspace/NameTables.h"
#include "workspace/Texts.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <new>

namespace vorelin::cli {

namespace {

constexpr const char* CkfExtension = ".ckf";

bool SameLetters(std::string_view a, std::string_view b) {
    return Lower(std::string(a)) == Lower(std::string(b));
}

std::string NameList(const char* const* names, int count) {
    std::string list;
    for (int i = 0; i < count; ++i)
        list += (i == 0 ? "" : ", ") + std::string(names[i]);
    return list;
}

// A number from 0 to count - 1, or one of the names (in any case).
int NumberOrName(const std::string& text, const char* const* names, int count) {
    const int number = DecimalNumber(text);
    if (number >= 0)
        return number < count ? number : -1;
    for (int i = 0; i < count; ++i)
        if (SameLetters(text, names[i]))
            return i;
    return -1;
}

int CkfSectionOf(const char* option, const std::string& text) {
    const int j = NumberOrName(text, CkfSectionNames, CkfSections);
    if (j < 0)
        throw CLI::ValidationError(option, "'" + text + "' is not a CKF section: give 0 to 9 or one of " +
                                               NameList(CkfSectionNames, CkfSections));
    return j;
}

int CkfPartOf(const std::string& text) {
    const int p = NumberOrName(text, CkfPartNames, CkfParts);
    if (p < 0)
        throw CLI::ValidationError("--part", "'" + text + "' is not a CKF part: give 0 to 4 or one of " +
                                                 NameList(CkfPartNames, CkfParts));
    return p;
}

Selection StyleChannelSelection(const std::vector<std::string>& values) {
    Selection selection;
    selection.Kind = SelectionKind::StyleChannel;
    selection.StyleSection = DecimalNumber(values[0]);
    if (selection.StyleSection < 1 || selection.StyleSection >= MaxStyleSections)
        throw CLI::ValidationError("--channel", "'" + values[0] +
                                                    "' is not a style section: give its number as info lists "
                                                    "it, from 1 to the style's section count");
    selection.Channel = DecimalNumber(values[1]);
    if (!IsChannel(selection.Channel))
        throw CLI::ValidationError("--channel", "'" + values[1] + "' is not a channel: give 0 to 15");
    return selection;
}

void ExpectValues(const char* option, const std::vector<std::string>& values, std::size_t count,
                  const char* what) {
    if (values.size() != count)
        throw CLI::ValidationError(option, std::string("give ") + what + " once");
}

int LoadCkfFile(const std::string& path, const std::vector<std::uint8_t>& bytes, LoadedFile& loaded,
                std::ostream& err) {
    loaded.IsCkf = true;
    const std::vector<std::string> problems = LoadCkf(*loaded.Ws, bytes);
    if (problems.empty())
        return ExitOk;
    ReportFileError(err, path,
                    "not a CKF file the program can play: it has " + std::to_string(problems.size()) +
                        (problems.size() == 1 ? " problem" : " problems") + " (see vorelin-cli ckf-info)");
    for (const std::string& problem : problems)
        err << "problem: " << TerminalText(Utf8(problem)) << '\n';
    return ExitFailed;
}

int LoadStyleFile(const std::string& path, const std::vector<std::uint8_t>& bytes, const Selection& selection,
                  LoadedFile& loaded, std::ostream& err) {
    const LoadFindings found = LoadStyleImage(*loaded.Ws, loaded.Log, path, bytes);
    if (!found.TrackComplete) {
        ReportFileError(err, path, UnreadableStyleText());
        return ExitFailed;
    }
    if (selection.Kind != SelectionKind::StyleChannel)
        ConvertStyle(*loaded.Ws, loaded.Log);
    return ExitOk;
}

// An AC7 file given with a CKF part's --part J P, known for AC7 by its bytes: the part is read again
// as an AC7 element's part.
int LoadAc7File(const std::string& command, const SelectionOptions& options, const Selection& selection,
                const std::vector<std::uint8_t>& bytes, LoadedFile& loaded, std::ostream& err) {
    loaded.Chosen = selection;
    if (!selection.Ac7) {
        try {
            loaded.Chosen = ParseAc7Selection(options);
        } catch (const CLI::ValidationError& error) {
            return UsageError(err, command, error.what());
        }
    }
    return LoadAc7Selection(command, options.File, bytes, loaded.Chosen, loaded, err);
}

int CheckSelection(const std::string& command, const std::string& path, const Selection& selection,
                   const LoadedFile& loaded, std::ostream& err) {
    if (selection.Kind != SelectionKind::StyleChannel)
        return ExitOk;
    const Workspace& ws = *loaded.Ws;
    if (loaded.IsCkf)
        return UsageError(err, command,
                          "--channel: " + path +
                              " is a CKF file, which has no style channels; choose --part or "
                              "--section");
    if (selection.StyleSection > ws.SectionCount)
        return UsageError(err, command,
                          "--channel: " + path + " has no section " + std::to_string(selection.StyleSection) +
                              ": it has " + std::to_string(ws.SectionCount) + " (see vorelin-cli info)");
    if (ws.StyleParts[selection.StyleSection][selection.Channel].PartName == Texts::EmptyPartName) {
        ReportFileError(err, path,
                        TerminalText(SelectionText(ws, selection)) + " is " + Texts::EmptyPartName +
                            " in the style's part table: nothing to play");
        return ExitFailed;
    }
    return ExitOk;
}

} // namespace

bool IsCkfFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    const std::size_t extension = std::char_traits<char>::length(CkfExtension);
    const bool named = path.size() >= extension &&
                       SameLetters(std::string_view(path).substr(path.size() - extension), CkfExtension);
    return named || (bytes.size() >= CkfFormat::MagicSize &&
                     std::equal(bytes.begin(), bytes.begin() + CkfFormat::MagicSize, CkfFormat::Magic));
}

void AddSelectionOptions(CLI::App& command, SelectionOptions& options) {
    command.add_option("file", options.File, "the style or CKF file (which of the two it is: see below)")
        ->required()
        ->type_name("FILE");
    command
        .add_option("--channel", options.Channel,
                    "style section S (its number as info lists it, from 1) and its channel C (0 to 15)")
        ->expected(2)
        ->type_name("S C");
    command
        .add_option(
            "--part", options.Part,
            "CKF section J (0 to 9 or its name, as \"Main A\") and part P (0 to 4 or its name, as BASS)")
        ->expected(2)
        ->type_name("J P");
    command.add_option("--section", options.Section, "the five parts of CKF section J (0 to 9 or its name)")
        ->expected(1)
        ->type_name("J");
    command
        .add_option("--element", options.Element,
                    "the parts of an AC7 file's element E (1 to 12 or its name)")
        ->expected(1)
        ->type_name("E");
}

Selection ParseSelection(const SelectionOptions& options) {
    // A file named otherwise is known for AC7 only once it is read (LoadSelection).
    if (!options.Element.empty() || IsAc7Name(options.File))
        return ParseAc7Selection(options);
    const int given = static_cast<int>(!options.Channel.empty()) + static_cast<int>(!options.Part.empty()) +
                      static_cast<int>(!options.Section.empty());
    if (given == 0)
        throw CLI::RequiredError("one of --channel S C, --part J P and --section J");
    if (given > 1)
        throw CLI::ValidationError("--channel, --part and --section", "give only one of them");
    if (!options.Channel.empty()) {
        ExpectValues("--channel", options.Channel, 2, "S C");
        return StyleChannelSelection(options.Channel);
    }
    Selection selection;
    if (!options.Part.empty()) {
        ExpectValues("--part", options.Part, 2, "J P");
        selection.Kind = SelectionKind::CkfPart;
        selection.CkfSection = CkfSectionOf("--part", options.Part[0]);
        selection.CkfPart = CkfPartOf(options.Part[1]);
        return selection;
    }
    ExpectValues("--section", options.Section, 1, "J");
    selection.Kind = SelectionKind::CkfSection;
    selection.CkfSection = CkfSectionOf("--section", options.Section[0]);
    return selection;
}

std::string SelectionText(const Workspace& ws, const Selection& selection) {
    if (selection.Ac7)
        return Ac7SelectionText(selection);
    const std::string j = std::to_string(selection.CkfSection);
    switch (selection.Kind) {
    case SelectionKind::StyleChannel:
        return "channel " + std::to_string(selection.Channel) + " of section " +
               std::to_string(selection.StyleSection) + " (" + Utf8(ws.SectionNames[selection.StyleSection]) +
               ")";
    case SelectionKind::CkfPart:
        return std::string(CkfPartNames[selection.CkfPart]) + " of " + CkfSectionNames[selection.CkfSection] +
               " (CKF section " + j + ", part " + std::to_string(selection.CkfPart) + ")";
    case SelectionKind::CkfSection:
        break;
    }
    return std::string(CkfSectionNames[selection.CkfSection]) + " (CKF section " + j + ")";
}

int LoadSelection(const std::string& command, const SelectionOptions& options, const Selection& selection,
                  LoadedFile& loaded, std::ostream& err) {
    const std::string& path = options.File;
    int status = ExitOk;
    loaded.Chosen = selection;
    try {
        loaded.Ws = std::make_unique<Workspace>();
        const std::vector<std::uint8_t> bytes = ReadWholeFile(path, MaxStyleFileBytes);
        if (selection.Ac7 || IsAc7Image(bytes))
            return LoadAc7File(command, options, selection, bytes, loaded, err);
        status = IsCkfFile(path, bytes) ? LoadCkfFile(path, bytes, loaded, err)
                                        : LoadStyleFile(path, bytes, selection, loaded, err);
    } catch (const FileError& error) {
        ReportFileError(err, error.Path(), error.Reason());
        return ExitFailed;
    } catch (const std::bad_alloc&) {
        ReportFileError(err, path, "not enough memory to load it");
        return ExitFailed;
    }
    return status == ExitOk ? CheckSelection(command, path, selection, loaded, err) : status;
}

void SelectInWindow(Workspace& ws, const Selection& selection) {
    if (selection.Kind != SelectionKind::StyleChannel)
        return;
    ws.SectionLineIndex = selection.StyleSection - 1;
    ListSectionParts(ws);
    ws.ChannelLineIndex = selection.Channel;
}

PlayableStream BuildSelectionStream(Workspace& ws, const Selection& selection) {
    switch (selection.Kind) {
    case SelectionKind::StyleChannel:
        return StyleChannelPlay(ws, SectionOfLine(ws.SectionLineIndex), ws.ChannelLineIndex);
    case SelectionKind::CkfPart:
        return CkfPartPlay(ws, selection.CkfSection, selection.CkfPart);
    case SelectionKind::CkfSection:
        break;
    }
    return CkfSectionPlay(ws, selection.CkfSection);
}

void PlayInWindow(Workspace& ws, UiServices& ui, MidiOutput& midi, Clock& clock, const Selection& selection) {
    switch (selection.Kind) {
    case SelectionKind::StyleChannel:
        PlayStyleChannel(ws, ui, midi, clock);
        return;
    case SelectionKind::CkfPart:
        PlayCkfPart(ws, ui, midi, clock, selection.CkfSection + 1, selection.CkfPart + 1);
        return;
    case SelectionKind::CkfSection:
        PlayCkfSection(ws, ui, midi, clock, selection.CkfSection);
        return;
    }
}

PlayableStream BuildSelectionStream(LoadedFile& loaded, const Selection& selection) {
    return loaded.Ac7 ? Ac7SelectionStream(loaded, selection) : BuildSelectionStream(*loaded.Ws, selection);
}

void PlayInWindow(LoadedFile& loaded, UiServices& ui, MidiOutput& midi, Clock& clock,
                  const Selection& selection) {
    if (!loaded.Ac7)
        return PlayInWindow(*loaded.Ws, ui, midi, clock, selection);
    PlayableStream play = Ac7SelectionStream(loaded, selection);
    PlayStream(*loaded.Ws, ui, midi, clock, play.Stream, play.Ppqn, play.Bpm);
}

int UsageError(std::ostream& err, const std::string& command, const std::string& what) {
    const std::string name = std::string(ProgramName) + " " + command;
    err << name << ": " << what << "\nRun '" << name << " --help' for more information.\n";
    return ExitUsage;
}

} // namespace vorelin::cli
