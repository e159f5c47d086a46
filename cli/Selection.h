#pragma once
// What play, audition and render take from their command line: a style or CKF file and one thing
// in it to hear (a style channel, a CKF part, a whole CKF section), and how each is loaded, checked
// and turned into the stream the window's command would play.
#include "cli/CliSupport.h"
#include "platform/Clock.h"
#include "platform/MidiOutput.h"
#include "platform/UiServices.h"
#include "playback/Audition.h"
#include "workspace/Workspace.h"

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace vorelin::cli {

// As the command line gave them.
struct SelectionOptions {
    std::string File;
    std::vector<std::string> Channel; // S C
    std::vector<std::string> Part;    // J P
    std::vector<std::string> Section; // J
    std::vector<std::string> Element; // E, of an AC7 file
};

enum class SelectionKind { StyleChannel, CkfPart, CkfSection };

struct Selection {
    SelectionKind Kind = SelectionKind::CkfSection;
    int StyleSection = 0; // S: the section list's line + 1, as info numbers the sections
    int Channel = 0;      // C, 0 to 15
    int CkfSection = 0;   // J, 0 to 9
    int CkfPart = 0;      // P, 0 to 4
    bool Ac7 = false;     // an AC7 file's element (as CkfSection, 0-based) or part (as CkfPart, 0 to 7)
};

// Adds FILE, --channel S C, --part J P and --section J to a command.
void AddSelectionOptions(CLI::App& command, SelectionOptions& options);

// Reads the options into a selection: exactly one of the three, with numbers and names in range.
// Throws CLI::ValidationError (CLI::RequiredError for none) with the reason; the command's callback
// calls it, so the parser reports it as a wrong command line. A style section number can only be
// checked against the file, by CheckSelection.
Selection ParseSelection(const SelectionOptions& options);

// "Main A (CKF section 2)", "BASS of Main A (CKF section 2, part 1)", "channel 9 of section 4 (Main A)".
std::string SelectionText(const Workspace& ws, const Selection& selection);

struct LoadedAc7; // cli/Ac7Cli.h

// A file loaded for a selection, with every message the core showed on the way.
struct LoadedFile {
    std::unique_ptr<Workspace> Ws;
    MessageLog Log;
    bool IsCkf = false;
    std::shared_ptr<const LoadedAc7> Ac7; // an AC7 file, read instead of the workspace
    // The selection as it applies to the file read: an AC7 file known only by its bytes takes a
    // CKF part's --part J P as its element's part.
    Selection Chosen;
};

// Loads the file: a CKF file (one that begins with "CASIO Music Lib", or whose name ends in .ckf
// in any case) into the CKF tables, any other as a style, followed by "Convert now!" when a CKF part
// or section is selected, as the window's user would have to. Then checks the selection against
// what was loaded. Returns ExitOk; or, after saying why on err, ExitFailed for a file that cannot be
// read, is not a readable style or a valid CKF file, or whose selected channel is "EMPTY", and
// ExitUsage for a selection the file does not have. The commands go on with loaded.Chosen.
int LoadSelection(const std::string& command, const SelectionOptions& options, const Selection& selection,
                  LoadedFile& loaded, std::ostream& err);

// Makes the selection in the workspace as the window's user would before the command: for a
// style channel, the section's line in the section list (whose channels are then listed) and the
// channel's line in the channel list.
void SelectInWindow(Workspace& ws, const Selection& selection);

// The stream the window's command plays for the selection (after SelectInWindow), at the
// resolution and tempo it plays it; the section's log is in the conversion log after it.
PlayableStream BuildSelectionStream(Workspace& ws, const Selection& selection);

// The same for any loaded file, an AC7 file's element or part included.
PlayableStream BuildSelectionStream(LoadedFile& loaded, const Selection& selection);

// Plays the selection (after SelectInWindow) with the window's own command: the double click on
// the channel list, the click on a part cell, or the click on a section's name in the grid.
void PlayInWindow(Workspace& ws, UiServices& ui, MidiOutput& midi, Clock& clock, const Selection& selection);
// The same for any loaded file; an AC7 file's element or part plays its stream (Ac7ElementPlay).
void PlayInWindow(LoadedFile& loaded, UiServices& ui, MidiOutput& midi, Clock& clock,
                  const Selection& selection);

// A wrong command line found after parsing, said as the parser says its own.
// Whether a file is a CKF file: named .ckf (in any case) or beginning as one does.
bool IsCkfFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

int UsageError(std::ostream& err, const std::string& command, const std::string& what);

} // namespace vorelin::cli
