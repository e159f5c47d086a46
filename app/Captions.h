#pragma once
// The windows' own texts, byte for byte, each named after its control in the layout table:
// captions, start texts, hints and dialog filters.
// The core's texts (messages, listings, name tables) are in workspace/.
#include <QString>

namespace vorelin::Captions {

// The main window (Form1 in the layout table).
inline constexpr const char* Form1 = "VORELIN 1.2";
inline constexpr const char* Button1 = "Load";
inline constexpr const char* Button1Hint = "Open style to convert";
inline constexpr const char* ListBox1Hint =
    "Click to show parts. Draganddrop on ckf sections when converting manually.";
inline constexpr const char* ListBox2Hint =
    "Click to play. Draganddrop on ckf sectionpart when converting manually.";
inline constexpr const char* Button3 = "Stop";
inline constexpr const char* Button3Hint = "Stop playing";
inline constexpr const char* StringGrid2Hint =
    "Leftclick to play. Rightclick to erase. Clik on the name of the section to play all parts.";
inline constexpr const char* Button4 = "Save CKF";
inline constexpr const char* Button4Hint = "Save converted file";
inline constexpr const char* Button5 = "button5";
inline constexpr const char* Button6 = "Convert now!";
inline constexpr const char* Button6Hint = "Automatic conversion of style";
inline constexpr const char* CheckBox1 = "Repeat";
inline constexpr const char* CheckBox1Hint = "Repeat continusly";
// Our own: the CKF timing, off (the usual conversion) at start.
inline constexpr const char* CheckBox2 = "Exact timing (not the usual conversion)";
inline constexpr const char* CheckBox2Hint =
    "Convert now! and the drops that follow time each note from its section's start, rounded once.\n"
    "Off, each gap between notes is cut to whole ticks, as CKF files are usually made.";
inline constexpr const char* Label1 = "Fitxer";
inline constexpr const char* Label3 = "Bar:";
inline constexpr const char* Label4 = "PSR section";
inline constexpr const char* Label5 = "PSR parts";
inline constexpr const char* Label6 = "Output port:";
// Our own, under the timing box: the AC7 save's file sent to a keyboard's user rhythm. It ends in
// an ellipsis (UTF-8), as a button that opens a dialog does.
inline constexpr const char* Button7 = "Send to keyboard\xE2\x80\xA6";
inline constexpr const char* Button7Hint =
    "Send the style, as Save CKF makes it for AC7 of 12 elements, to a user rhythm of the keyboard";
// The dialogs' one filter entry each, as description and mask.
inline constexpr const char* OpenDialog1Filter = "*.sty (*.sty)";
inline constexpr const char* SaveDialog1Filter = "*.ckf (*.ckf)";
inline constexpr const char* SaveAc7TwelveFilter = "AC7, 12 elements (*.ac7)";
inline constexpr const char* SaveAc7SixFilter = "AC7, 6 elements (*.ac7)";

// The log window (Form2) and the settings editor (Form3).
inline constexpr const char* Form2 = "Form2";
inline constexpr const char* Form3 = "VORELIN Editor";

// Our own: the title of the message boxes, and the standard error box of a failed file command
// (%1 the file, %2 the reason).
inline constexpr const char* MessageTitle = "VORELIN";
inline constexpr const char* CannotRead = "Cannot read file %1:\n%2.";
inline constexpr const char* CannotWrite = "Cannot write file %1:\n%2.";
inline constexpr const char* CommandFailed = "The command could not be completed:\n%1";
// A failure with the system's reason, as the log window writes it down (%1 the message, %2 why).
inline constexpr const char* FailureLogLine = "%1: %2";
// "Save CKF" and "Convert now!" before any style is loaded, which would do nothing.
inline constexpr const char* NothingToSave = "There is nothing to save yet: load a style first.";
inline constexpr const char* NothingToConvert = "There is nothing to convert yet: load a style first.";
// What Save adds to a name typed without an extension, which the dialog's filter would hide.
inline constexpr const char* CkfSuffix = "ckf";
inline constexpr const char* Ac7Suffix = "ac7";
// After a save: a name the dialog did not confirm that would replace a file (%1 its name); the
// box of a save with warnings (%1 the file's name), a warning a line and how many more (%1) the
// log window holds, and the line above them in the log.
inline constexpr const char* ReplaceFile = "%1 already exists.\nDo you want to replace it?";
inline constexpr const char* SavedWithWarnings = "Saved %1, with these warnings:";
inline constexpr const char* MoreSaveWarnings = "... and %1 more: the log window lists them all.";
inline constexpr const char* SaveWarningsHeading = "The warnings of the last save:";
// The dialog after an AC7 file is chosen, and an element's entry for taking no section.
inline constexpr const char* Ac7ElementDialogTitle = "AC7 elements";
inline constexpr const char* Ac7ElementDialogText = "The style section each element is made of:";
inline constexpr const char* Ac7NoSection = "(none)";
// "Send to keyboard..." before any style is loaded, the box of its conversion's warnings and the
// line above them in the log, and where no port pair can be a keyboard.
inline constexpr const char* NothingToSend = "There is nothing to send yet: load a style first.";
inline constexpr const char* SendWarnings = "Converted for the keyboard, with these warnings:";
inline constexpr const char* SendWarningsHeading = "The warnings of the last conversion for the keyboard:";
inline constexpr const char* NoKeyboardPorts =
    "No keyboard is connected: no MIDI output has an input of the same name, as a keyboard's USB port "
    "has. Connect the keyboard by USB and try again. Nothing was sent.";
// The send dialog: its title, the rows, what the keyboard line says while it asks and the bar
// during a send (%1 packets done, %2 of all), its button, and the outcome (%1 the user rhythm, %2
// the port, %3 bytes, %4 packets). A failure is said after the port's name (%1), in the core's
// words (%2).
inline constexpr const char* SendDialogTitle = "Send to keyboard";
inline constexpr const char* SendPortLabel = "Keyboard port:";
inline constexpr const char* SendKeyboardLabel = "Keyboard:";
inline constexpr const char* SendRhythmLabel = "User rhythm:";
inline constexpr const char* SendVerifyBox = "Verify (read back and compare)";
inline constexpr const char* SendButton = "Send";
inline constexpr const char* AskingKeyboard = "Asking the keyboard which it is...";
inline constexpr const char* KeyboardFirmware = "%1, firmware %2";
inline constexpr const char* SendingPackets = "Sending: %1 of %2 packets";
inline constexpr const char* ReadingBack = "Reading back: %1 of %2 packets";
inline constexpr const char* EndingSession = "Ending the session on the keyboard...";
inline constexpr const char* SentToKeyboard = "Sent to user rhythm %1 on %2, %3 bytes in %4 packets.";
inline constexpr const char* SentAndReadBack =
    "Sent to user rhythm %1 on %2, %3 bytes in %4 packets, read back identical.";
inline constexpr const char* OnPort = "%1: %2";
// The command line.
inline constexpr const char* CommandLineStyle = "style";
inline constexpr const char* CommandLineStyleHelp = "The style file (*.sty) to open.";
inline constexpr const char* CommandLineStyleSyntax = "[STYLE.sty]";

} // namespace vorelin::Captions

namespace vorelin {
// A caption as a widget takes it.
inline QString Text(const char* caption) {
    return QString::fromUtf8(caption);
}
} // namespace vorelin
