#pragma once
// What the page does with one opened file: for a style, the window's Load, its section and channel
// lists, "Convert now!" with the CKF file, the AC7 file of either generation; for a CKF file, its
// grid and its AC7 files; for an AC7 file, its elements; and the streams the play commands build,
// as plain data for the page to show. The calls are the ones the CLI makes for the same job, so
// the page's files are the CLI's byte for byte. Texts are UTF-8.
#include "ac7/Ac7Image.h"
#include "ac7/Ac7Reader.h"
#include "platform/UiServices.h"
#include "workspace/Workspace.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vorelin::web {

// Keeps the core's messages, in order, where the window would show a modal box.
class MessageList : public UiServices {
public:
    void ShowMessage(const std::string& text) override { Messages.push_back(text); }
    std::vector<std::string> Messages; // Windows-1252, as the core shows them
};

// What an opened file is, told as vorelin-cli send and audition tell it: an AC7 file by its name
// or its first bytes, then a CKF file likewise, else a style.
enum class InputKind { None, Style, Ckf, Ac7 };

// What opening a file left.
struct OpenResult {
    bool Loaded = false;               // the file's tables fill the session
    std::vector<std::string> Messages; // what the core showed
    std::vector<std::string> Warnings;
    std::vector<std::string> Problems; // what the CKF or AC7 reader found in a file it refused
    std::string Error;                 // empty for a readable file
    std::vector<std::string> Elements; // an AC7 file's elements, as vorelin-cli ac7-info lists them
};

// A file of a conversion, or why there is none.
struct ConvertResult {
    std::vector<std::uint8_t> Bytes; // empty when refused
    std::string FileName;            // as the CLI names it
    std::vector<std::string> Messages;
    std::vector<std::string> Warnings;
    std::vector<std::string> Problems; // what a checker found
    std::string Error;                 // empty when Bytes hold the file
    std::vector<std::string> Elements; // an AC7 file's elements: bars and where each track comes from
};

// What a send takes to the keyboard, or why nothing may be sent.
struct SendFile {
    int Rhythm = 0;
    std::vector<std::uint8_t> Bytes;   // the AC7 file; empty when refused
    std::string FileName;              // the AC7 file's name, for the messages
    std::vector<std::string> Warnings; // of a conversion made on the way
    std::string Error;                 // empty when Bytes may be sent
};

// What a play command plays: the messages as they go on the wire, at their times in ms from the
// start of a pass, the pass's length, and the same stream as a MIDI file for the built-in
// synthesizer.
struct PlaySchedule {
    std::vector<double> TimesMs;
    std::vector<std::uint8_t> Bytes;   // the messages one after another
    std::vector<std::uint8_t> Lengths; // of each message, in bytes
    double PassMs = 0;
    std::vector<std::uint8_t> MidiFile;
    std::string Title; // what plays, e.g. "BASS of Main A"
    std::string Error; // empty when something plays
};

class WebSession {
public:
    WebSession();

    // Opens a file the page has read: a style by the Load command, a CKF file into the grid, an
    // AC7 file for its elements, each refused when its reader finds a problem. A file larger than
    // the style size limit is refused without being read.
    OpenResult Open(const std::string& name, const std::vector<std::uint8_t>& bytes);
    // A click on a section line, then on a channel line; -1 for none.
    void SelectSection(int line);
    void SelectChannel(int line);

    // "Convert now!" and the checked CKF file, on the style as it was opened; a style's only.
    ConvertResult ConvertCkf();
    // The AC7 file of 12 or 6 elements, from the style or CKF file as it was opened.
    ConvertResult ConvertAc7(int elements);
    InputKind Kind() const { return m_kind; }
    bool ConvertsToCkf() const { return m_kind == InputKind::Style; }
    bool ConvertsToAc7() const { return m_kind == InputKind::Style || m_kind == InputKind::Ckf; }

    // What goes to user rhythm slot (the page's text of its number): an opened AC7 file as it is;
    // else the file of the last AC7 conversion since the file was opened, or, as vorelin-cli send
    // does with a style or a CKF file, that file converted to AC7 of 12 elements on the way.
    // Refused, before anything is sent, in the core's words (CheckUserRhythm, CheckUpload).
    SendFile PrepareSend(const std::string& slot) const;

    // The streams of the play commands: the selected channel of the selected section; CKF part p
    // of CKF section j (p = -1: the whole section), after a CKF conversion or of a CKF file opened;
    // AC7 element e, its part p (-1: every part), after an AC7 conversion or of an AC7 file opened.
    PlaySchedule StyleChannel();
    PlaySchedule CkfPart(int j, int p);
    PlaySchedule Ac7Element(int e, int p);

    const Workspace& Tables() const { return *m_ws; }
    // The UTF-8 texts of the views the page shows.
    std::vector<std::string> SectionLines() const;
    std::vector<std::string> ChannelLines() const;
    std::vector<std::string> PlayLog() const;
    // The grid's cell texts [column][row], and where CKF part p of section j came from.
    std::string GridCell(int column, int row) const;
    std::string CellSource(int j, int p) const;
    bool HasCkf() const { return m_ckfConverted; }
    int Ac7Elements() const { return m_ac7 ? m_ac7->Report.ElementCount : 0; }

private:
    struct LoadedAc7 {
        Ac7Image Image;
        Ac7Report Report;
    };

    OpenResult OpenStyle();
    OpenResult OpenCkf();
    OpenResult OpenAc7();
    // The style or CKF file as opened, in ws; false (with the reason in result) when it cannot be
    // read.
    bool Reload(Workspace& ws, MessageList& log, ConvertResult& result) const;
    // The AC7 file of the style or CKF file as opened, leaving the session as it is.
    ConvertResult MakeAc7(int elements) const;

    std::unique_ptr<Workspace> m_ws;
    std::string m_name;
    std::vector<std::uint8_t> m_bytes;
    InputKind m_kind = InputKind::None;
    bool m_partTableFound = false;
    bool m_ckfConverted = false;
    std::optional<LoadedAc7> m_ac7;
    std::vector<std::uint8_t> m_ac7File; // of the last AC7 conversion; empty when there is none
};

} // namespace vorelin::web
