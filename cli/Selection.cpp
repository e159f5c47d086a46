/*
 * Turns the selection options into one variant value, loads the file it applies to, and plays it
 * or builds its stream. LoadSelection drives the first half: it settles whether the file is AC7,
 * parses the options accordingly, loads the file and checks that it has what was chosen. The later
 * steps dispatch on the variant with std::visit, so each kind of selection needs an overload in
 * each visitor. SelectInWindow has to run between loading and playing, because a style channel is
 * played from the line indexes it leaves in the workspace. Parse errors are thrown as CLI11
 * exceptions and become usage errors in one place.
 */
#include "cli/Selection.h"

#include "ckf/CkfLoader.h"
#include "ckf/CkfReader.h"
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
#include <variant>

namespace vorelin::cli {

namespace {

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
    // A text that reads as a number is never tried as a name: with a count of 10, "9" gives 9 and
    // "10" gives -1 at once.
    const int number = DecimalNumber(text);
    if (number >= 0)
        return number < count ? number : -1;
    for (int i = 0; i < count; ++i)
        if (SameLetters(text, names[i]))
            return i;
    return -1;
}

// The option's name is passed in because --part and --section both take a section, and the error
// must name the one that was typed.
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

// Reads values[0] and values[1] unchecked, so ExpectValues must have passed the list first. The
// upper bound here is the table limit MaxStyleSections, not the file's own count, which
// SelectionCheck compares once the style is loaded. Sections count from 1 and channels from 0.
Selection ParseStyleChannel(const std::vector<std::string>& values) {
    StyleChannelSelection selection;
    selection.Section = DecimalNumber(values[0]);
    if (selection.Section < 1 || selection.Section >= MaxStyleSections)
        throw CLI::ValidationError("--channel", "'" + values[0] +
                                                    "' is not a style section: give its number as info lists "
                                                    "it, from 1 to the style's section count");
    selection.Channel = DecimalNumber(values[1]);
    if (!IsChannel(selection.Channel))
        throw CLI::ValidationError("--channel", "'" + values[1] + "' is not a channel: give 0 to 15");
    return selection;
}

// Any other number of values is a usage error, which is what lets the callers index the list
// without looking at its size.
void ExpectValues(const char* option, const std::vector<std::string>& values, std::size_t count,
                  const char* what) {
    if (values.size() != count)
        throw CLI::ValidationError(option, std::string("give ") + what + " once");
}

// --channel S C, --part J P or --section J, for a style or a CKF file: exactly one of the three, with
// numbers and names in range. A style section number can only be checked against the file.
Selection ParseWorkspaceSelection(const SelectionOptions& options) {
    // Each option that was given adds 1, so the sum tells none, one and several apart. Element is
    // not counted: LoadSelection takes a selection with an element as an AC7 file's, and it does
    // not come here.
    const int given = static_cast<int>(!options.Channel.empty()) + static_cast<int>(!options.Part.empty()) +
                      static_cast<int>(!options.Section.empty());
    if (given == 0)
        throw CLI::RequiredError("one of --channel S C, --part J P and --section J");
    if (given > 1)
        throw CLI::ValidationError("--channel, --part and --section", "give only one of them");
    if (!options.Channel.empty()) {
        ExpectValues("--channel", options.Channel, 2, "S C");
        return ParseStyleChannel(options.Channel);
    }
    if (!options.Part.empty()) {
        ExpectValues("--part", options.Part, 2, "J P");
        // A braced list is evaluated from left to right, so when both values are wrong the section
        // is the one reported.
        return CkfPartSelection{CkfSectionOf("--part", options.Part[0]), CkfPartOf(options.Part[1])};
    }
    ExpectValues("--section", options.Section, 1, "J");
    return CkfSectionSelection{CkfSectionOf("--section", options.Section[0])};
}

// Reads the options into loaded.Chosen as the file's kind takes them; says why on err, as the parser
// says its own, when they name nothing of that kind.
int ReadSelection(const std::string& command, const SelectionOptions& options, bool ac7, LoadedFile& loaded,
                  std::ostream& err) {
    // CLI::Error is the base of both ValidationError and RequiredError, so one handler covers
    // whatever the parsing above throws. When it throws, loaded.Chosen keeps the value it had.
    try {
        loaded.Chosen = ac7 ? ParseAc7Selection(options) : ParseWorkspaceSelection(options);
    } catch (const CLI::Error& error) {
        return UsageError(err, command, error.what());
    }
    return ExitOk;
}

// An empty list of problems is the only sign of success. Otherwise the count goes out first and
// then each problem on a line of its own, and the caller gets ExitFailed, so the workspace is not
// played from. IsCkf is what SelectionCheck later uses to refuse a style channel for this file.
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

// Looks at loaded.Chosen, so the selection must have been parsed before the style is loaded.
int LoadStyleFile(const std::string& path, const std::vector<std::uint8_t>& bytes, LoadedFile& loaded,
                  std::ostream& err) {
    const LoadFindings found = LoadStyleImage(*loaded.Ws, loaded.Log, path, bytes);
    if (!found.TrackComplete) {
        ReportFileError(err, path, UnreadableStyleText());
        return ExitFailed;
    }
    // A style channel is played from the style's own data and needs no conversion. A CKF part or
    // section of a style exists only after ConvertStyle has made the CKF sections in the
    // workspace.
    if (!std::holds_alternative<StyleChannelSelection>(loaded.Chosen))
        ConvertStyle(*loaded.Ws, loaded.Log);
    return ExitOk;
}

// The file read for the selection: its kind is known by now.
int LoadFile(const std::string& path, const std::vector<std::uint8_t>& bytes, bool ac7, LoadedFile& loaded,
             std::ostream& err) {
    if (ac7)
        return LoadAc7File(path, bytes, loaded, err);
    // There is no third answer: a file that is neither AC7 nor CKF is tried as a style, and an
    // unknown format therefore ends with the text for an unreadable style.
    return IsCkfFile(path, bytes) ? LoadCkfFile(path, bytes, loaded, err)
                                  : LoadStyleFile(path, bytes, loaded, err);
}

// Whether the file loaded has what the selection names.
struct SelectionCheck {
    // These are references, so the check must not outlive the call that makes it; LoadSelection
    // uses it as a temporary within one expression.
    const std::string& Command;
    const std::string& Path;
    const LoadedFile& Loaded;
    std::ostream& Err;

    // The order of the tests matters. The CKF test comes first so that such a file is told it has
    // no style channels, and not that a section is missing. The section is then held against the
    // file's count before it is used as an index into StyleParts.
    int operator()(const StyleChannelSelection& selection) const {
        const Workspace& ws = *Loaded.Ws;
        if (Loaded.IsCkf)
            return UsageError(Err, Command,
                              "--channel: " + Path +
                                  " is a CKF file, which has no style channels; choose --part or "
                                  "--section");
        // Sections count from 1, so the count itself is a valid number: with 8 sections, 8 passes
        // and 9 is refused.
        if (selection.Section > ws.SectionCount)
            return UsageError(Err, Command,
                              "--channel: " + Path + " has no section " + std::to_string(selection.Section) +
                                  ": it has " + std::to_string(ws.SectionCount) + " (see vorelin-cli info)");
        // The section exists but its channel has no part, so this is reported as a failure of the
        // file and not as wrong usage.
        if (ws.StyleParts[selection.Section][selection.Channel].PartName == Texts::EmptyPartName) {
            ReportFileError(Err, Path,
                            TerminalText(SelectionText(ws, selection)) + " is " + Texts::EmptyPartName +
                                " in the style's part table: nothing to play");
            return ExitFailed;
        }
        return ExitOk;
    }
    // Every CKF file and every converted style has all ten sections of five parts.
    int operator()(const CkfPartSelection&) const { return ExitOk; }
    int operator()(const CkfSectionSelection&) const { return ExitOk; }
    // Both AC7 kinds read Loaded.Ac7. They can rely on it because the same ac7 flag that picks
    // their parser also sends the file to LoadAc7File.
    int operator()(const Ac7ElementSelection& selection) const { return HasElement(selection.Element); }
    int operator()(const Ac7PartSelection& selection) const { return HasElement(selection.Element); }

    // The element counts from 0 here and from 1 in the message: in a file of 8 elements, index 7
    // passes, while index 8 is refused as "has 8 elements, not 9".
    int HasElement(int element) const {
        const int count = Loaded.Ac7->Report.ElementCount;
        if (element < count)
            return ExitOk;
        return UsageError(Err, Command,
                          Path + " has " + std::to_string(count) + " elements, not " +
                              std::to_string(element + 1));
    }
};

// SectionNames is indexed by the number the user typed, with no shift, unlike the window's line
// index, which is one less.
std::string TextOf(const Workspace& ws, const StyleChannelSelection& selection) {
    return "channel " + std::to_string(selection.Channel) + " of section " +
           std::to_string(selection.Section) + " (" + Utf8(ws.SectionNames[selection.Section]) + ")";
}

std::string TextOf(const Workspace&, const CkfPartSelection& selection) {
    return std::string(CkfPartNames[selection.Part]) + " of " + CkfSectionNames[selection.Section] +
           " (CKF section " + std::to_string(selection.Section) + ", part " + std::to_string(selection.Part) +
           ")";
}

std::string TextOf(const Workspace&, const CkfSectionSelection& selection) {
    return std::string(CkfSectionNames[selection.Section]) + " (CKF section " +
           std::to_string(selection.Section) + ")";
}

std::string TextOf(const Workspace&, const Ac7ElementSelection& selection) {
    return Ac7SelectionText(selection);
}

std::string TextOf(const Workspace&, const Ac7PartSelection& selection) {
    return Ac7SelectionText(selection);
}

// The selection itself is ignored: section and channel come from the workspace's line indexes.
// Without SelectInWindow before it, this would build the stream of whatever those indexes held.
PlayableStream StreamOf(LoadedFile& loaded, const StyleChannelSelection&) {
    Workspace& ws = *loaded.Ws;
    return StyleChannelPlay(ws, SectionOfLine(ws.SectionLineIndex), ws.ChannelLineIndex);
}

PlayableStream StreamOf(LoadedFile& loaded, const CkfPartSelection& selection) {
    return CkfPartPlay(*loaded.Ws, selection.Section, selection.Part);
}

PlayableStream StreamOf(LoadedFile& loaded, const CkfSectionSelection& selection) {
    return CkfSectionPlay(*loaded.Ws, selection.Section);
}

// The AC7 overloads take their stream from loaded.Ac7, where the others build theirs from the
// workspace.
PlayableStream StreamOf(LoadedFile& loaded, const Ac7ElementSelection& selection) {
    return Ac7SelectionStream(*loaded.Ac7, selection);
}

PlayableStream StreamOf(LoadedFile& loaded, const Ac7PartSelection& selection) {
    return Ac7SelectionStream(*loaded.Ac7, selection);
}

// The window's own command for each kind; an AC7 file's element or part plays its stream.
struct WindowPlay {
    LoadedFile& Loaded;
    UiServices& Ui;
    MidiOutput& Midi;
    Clock& Time;

    // No section or channel is passed, so this too depends on what SelectInWindow left in the
    // workspace.
    void operator()(const StyleChannelSelection&) const { PlayStyleChannel(*Loaded.Ws, Ui, Midi, Time); }
    void operator()(const CkfPartSelection& selection) const {
        // PlayCkfPart counts sections and parts from 1, while the selection, CkfPartPlay and
        // PlayCkfSection count from 0. Section 0 with part 2 is therefore passed as 1 and 3.
        PlayCkfPart(*Loaded.Ws, Ui, Midi, Time, selection.Section + 1, selection.Part + 1);
    }
    void operator()(const CkfSectionSelection& selection) const {
        PlayCkfSection(*Loaded.Ws, Ui, Midi, Time, selection.Section);
    }
    // Takes both AC7 kinds, since the plain overloads win for the other three. A new kind of
    // selection would also land here unless it got an overload of its own.
    template <typename Ac7Selection> void operator()(const Ac7Selection& selection) const {
        // Kept in a local because PlayStream is handed the stream out of it and it has to last
        // until the play ends.
        PlayableStream play = StreamOf(Loaded, selection);
        PlayStream(*Loaded.Ws, Ui, Midi, Time, play.Stream, play.Ppqn, play.Bpm);
    }
};

} // namespace

// Each selection takes a fixed number of values and no more (a list's values would go on to a
// "--" and take it as their end): a "--" after one ends the options, and a file name beginning
// with '-' after it is the file.
void AddSelectionOptions(CLI::App& command, SelectionOptions& options) {
    command
        .add_option("file", options.File, "the style, CKF or AC7 file (which of the three it is: see below)")
        ->required()
        ->type_name("FILE");
    command
        .add_option("--channel", options.Channel,
                    "style section S (its number as info lists it, from 1) and its channel C (0 to 15)")
        ->type_size(2)
        ->expected(1)
        ->allow_extra_args(false)
        ->type_name("S C");
    // The two values mean different things for a CKF and an AC7 file, so they are kept as plain
    // texts here and checked only when the kind of file is known.
    command
        .add_option("--part", options.Part,
                    "CKF section J (0 to 9 or its name, as \"Main A\") and part P (0 to 4 or its name, as "
                    "BASS), or an AC7 file's element E and part P (0 to 7 or its name, as Drum)")
        ->type_size(2)
        ->expected(1)
        ->allow_extra_args(false)
        ->type_name("J P");
    command.add_option("--section", options.Section, "the five parts of CKF section J (0 to 9 or its name)")
        ->expected(1)
        ->allow_extra_args(false)
        ->type_name("J");
    // Giving this option is enough to have the file treated as AC7, whatever its name.
    command
        .add_option("--element", options.Element,
                    "the parts of an AC7 file's element E (1 to 12 or its name)")
        ->expected(1)
        ->allow_extra_args(false)
        ->type_name("E");
}

std::string SelectionText(const Workspace& ws, const Selection& selection) {
    return std::visit([&ws](const auto& chosen) { return TextOf(ws, chosen); }, selection);
}

// Returns ExitOk only when the file is loaded and has what was chosen; otherwise the reason is
// already on err and the caller just passes the status on. Options are judged before the file is
// opened where the name or --element settles the kind, and after the bytes are read where only the
// contents can tell. Either way loaded.Chosen is set before LoadFile, which needs it.
int LoadSelection(const std::string& command, const SelectionOptions& options, LoadedFile& loaded,
                  std::ostream& err) {
    const std::string& path = options.File;
    // Named so, or given an element: the options are an AC7 file's, and wrong before the file is read.
    const bool ac7ByName = !options.Element.empty() || IsAc7Name(path);
    if (ac7ByName && ReadSelection(command, options, true, loaded, err) != ExitOk)
        return ExitUsage;
    int status = ExitOk;
    try {
        // Made inside the try block, so that running out of memory for the workspace itself is
        // reported like running out while reading the file.
        loaded.Ws = std::make_unique<Workspace>();
        const std::vector<std::uint8_t> bytes = ReadWholeFile(path, MaxStyleFileBytes);
        // The name or --element outweighs the contents: the bytes are examined only when neither
        // has decided.
        const bool ac7 = ac7ByName || IsAc7Image(bytes);
        // Skipped when the options were parsed before the read, so a selection is parsed exactly
        // once on each path.
        if (!ac7ByName && ReadSelection(command, options, ac7, loaded, err) != ExitOk)
            return ExitUsage;
        status = LoadFile(path, bytes, ac7, loaded, err);
    } catch (const FileError& error) {
        ReportFileError(err, error.Path(), error.Reason());
        return ExitFailed;
    } catch (const std::bad_alloc&) {
        ReportFileError(err, path, "not enough memory to load it");
        return ExitFailed;
    }
    // The check looks into the loaded data, so it runs only after a load that succeeded; a failed
    // load's own status is returned as it is.
    return status == ExitOk ? std::visit(SelectionCheck{command, path, loaded, err}, loaded.Chosen) : status;
}

// Does something only for a style channel; the other kinds carry their own indexes to the commands
// that play them.
void SelectInWindow(Workspace& ws, const Selection& selection) {
    const auto* channel = std::get_if<StyleChannelSelection>(&selection);
    if (channel == nullptr)
        return;
    ws.SectionLineIndex = channel->Section - 1;
    ListSectionParts(ws);
    ws.ChannelLineIndex = channel->Channel;
}

// For a style channel, SelectInWindow must have been called with the same selection first.
PlayableStream BuildSelectionStream(LoadedFile& loaded, const Selection& selection) {
    return std::visit([&loaded](const auto& chosen) { return StreamOf(loaded, chosen); }, selection);
}

// The ui, midi and clock objects are held by reference for the length of this call, and the play
// runs within it. Nothing is returned: the caller learns of a failure from its ui object, as
// RunPlay does through MessageShown.
void PlayInWindow(LoadedFile& loaded, UiServices& ui, MidiOutput& midi, Clock& clock,
                  const Selection& selection) {
    std::visit(WindowPlay{loaded, ui, midi, clock}, selection);
}

// Returns the exit status so that a caller can report and leave in one statement. The text in what
// is printed unchanged, so anything in it that must not reach the terminal raw has to be escaped
// beforehand.
int UsageError(std::ostream& err, const std::string& command, const std::string& what) {
    const std::string name = std::string(ProgramName) + " " + command;
    err << name << ": " << what << "\nRun '" << name << " --help' for more information.\n";
    return ExitUsage;
}

} // namespace vorelin::cli
