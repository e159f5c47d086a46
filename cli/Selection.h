#pragma once
// What play, audition and render take from their command line: a style, CKF or AC7 file and one
// thing in it to hear (a style channel, a CKF part, a whole CKF section, an AC7 element or one part
// of it), and how each is loaded, checked and turned into the stream the window's command would play.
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
#include <variant>
#include <vector>

namespace CLI {
class App;
}

namespace vorelin::cli {

// As the command line gave them: their meaning depends on the file's kind, so they are read into a
// Selection only once the kind is known (LoadSelection).
struct SelectionOptions {
    std::string File;
    std::vector<std::string> Channel; // S C
    std::vector<std::string> Part;    // J P, or E P of an AC7 file
    std::vector<std::string> Section; // J
    std::vector<std::string> Element; // E, of an AC7 file
};

// The one thing to hear, of each kind its own type.
struct StyleChannelSelection {
    int Section = 1; // S: the section list's line + 1, as info numbers the sections
    int Channel = 0; // C, 0 to 15
};
struct CkfPartSelection {
    int Section = 0; // J, 0 to 9
    int Part = 0;    // P, 0 to 4
};
struct CkfSectionSelection {
    int Section = 0; // J, 0 to 9
};
struct Ac7ElementSelection {
    int Element = 0; // E - 1: 0 to 11, checked against the file's element count once it is read
};
struct Ac7PartSelection {
    int Element = 0; // E - 1
    int Part = 0;    // 0 to 7
};
using Selection = std::variant<StyleChannelSelection, CkfPartSelection, CkfSectionSelection,
                               Ac7ElementSelection, Ac7PartSelection>;

// Adds FILE, --channel S C, --part J P, --section J and --element E to a command.
void AddSelectionOptions(CLI::App& command, SelectionOptions& options);

// "Main A (CKF section 2)", "BASS of Main A (CKF section 2, part 1)", "channel 9 of section 4 (Main A)",
// "Variation 1 (element 2)", "Drum of Variation 1 (element 2, part 1)".
std::string SelectionText(const Workspace& ws, const Selection& selection);

struct LoadedAc7; // cli/Ac7Cli.h

// A file loaded for a selection, with every message the core showed on the way.
struct LoadedFile {
    std::unique_ptr<Workspace> Ws;
    MessageLog Log;
    bool IsCkf = false;
    std::shared_ptr<const LoadedAc7> Ac7; // an AC7 file, read instead of the workspace
    Selection Chosen;                     // what the options name in the file read
};

// Loads the file and reads the options into loaded.Chosen for its kind. An AC7 file is one named
// .ac7 (in any case) or given --element, whose options are read before the file, or one whose bytes
// begin with AC07; a CKF file is one that begins with "CASIO Music Lib" or is named .ckf; any other
// is a style, followed by "Convert now!" when a CKF part or section is selected, as the window's
// user would have to. Then checks the selection against what was loaded. Returns ExitOk; or, after
// saying why on err, ExitFailed for a file that cannot be read, is not a readable style or a valid
// CKF or AC7 file, or whose selected channel is "EMPTY", and ExitUsage for options that name
// nothing of the file's kind or a selection the file does not have.
int LoadSelection(const std::string& command, const SelectionOptions& options, LoadedFile& loaded,
                  std::ostream& err);

// Makes the selection in the workspace as the window's user would before the command: for a
// style channel, the section's line in the section list (whose channels are then listed) and the
// channel's line in the channel list. Nothing for any other kind.
void SelectInWindow(Workspace& ws, const Selection& selection);

// The stream the window's command plays for the selection (after SelectInWindow), at the
// resolution and tempo it plays it; a CKF section's log is in the conversion log after it. An AC7
// file's element or part is its stream as Ac7ElementPlay builds it.
PlayableStream BuildSelectionStream(LoadedFile& loaded, const Selection& selection);

// Plays the selection (after SelectInWindow) with the window's own command: the double click on
// the channel list, the click on a part cell, or the click on a section's name in the grid; an AC7
// file's element or part plays its stream.
void PlayInWindow(LoadedFile& loaded, UiServices& ui, MidiOutput& midi, Clock& clock,
                  const Selection& selection);

// A wrong command line found after parsing, said as the parser says its own.
int UsageError(std::ostream& err, const std::string& command, const std::string& what);

} // namespace vorelin::cli
