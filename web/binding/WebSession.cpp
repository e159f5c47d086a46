/*
 * Turns one opened file into plain results for a page: load reports, converted files, play
 * schedules and the bytes for a send. Open sorts the file by kind and fills the Workspace (style,
 * CKF) or m_ac7 (AC7); it also keeps the file's name and bytes, and conversions start again from
 * those. Plays use what the last open, selection or conversion left, so that step must come first:
 * m_ckfConverted and m_ac7 tell whether there is anything to play. Failures come back as text in
 * the result's Error.
 */
#include "WebSession.h"

#include "ac7/Ac7Format.h"
#include "ckf/CkfFile.h"
#include "ckf/CkfFormat.h"
#include "ckf/CkfLoader.h"
#include "ckf/CkfReader.h"
#include "ckf/CkfWriter.h"
#include "convert/Ac7Conversion.h"
#include "convert/KeyboardReadiness.h"
#include "convert/SectionAssignment.h"
#include "playback/Ac7Audition.h"
#include "playback/Audition.h"
#include "playback/MidiFileWriter.h"
#include "style/StyleLoader.h"
#include "transfer/UserRhythms.h"
#include "workspace/ChannelListing.h"
#include "workspace/Cp1252.h"
#include "workspace/MidiBytes.h"
#include "workspace/NameTables.h"
#include "workspace/TextFormat.h"
#include "workspace/Texts.h"

#include <charconv>
#include <utility>

namespace vorelin::web {

namespace {

// Goes to both the timed messages and the MIDI file in ScheduleOf, so the two cover the same
// stretch of music.
constexpr int OnePass = 1;
// Ac7Element takes this as its lowest part number: -1 passes its range check, -2 does not.
constexpr int WholeElement = -1;
constexpr int WholeSection = -1;

// The page's own texts, worded as the CLI words the same findings.
constexpr const char* UnreadableStyle = "not a readable style: its track cannot be read to its end (\"%s\")";
// A warning only: the style still counts as loaded.
constexpr const char* NoPartTable = "the style has no part table (\"%s\")";
constexpr const char* NothingWritten = "%s: %s; nothing was written";
constexpr const char* TooLarge = "%s is larger than a style can be (%zu bytes; at most %zu): it was not read";
// The count comes before the word ProblemsWord picks for it: "it has 1 problem", "it has 3
// problems".
constexpr const char* UnreadableCkf = "not a CKF file the program can read: it has %zu %s";
constexpr const char* UnreadableAc7 = "not an AC7 file the program can read: it has %zu %s";
constexpr const char* CkfToConvert = "not a CKF file the program can read (see vorelin-cli ckf-info)";
// The second argument brings its own article, "an AC7" or "a CKF", from KindText.
constexpr const char* NotConverted = "%s is %s file, not a style: there is nothing to convert";
constexpr const char* NoStyle = "no style is open: open one first";
constexpr const char* NoCkf = "convert the style to CKF first";
constexpr const char* NoAc7 = "convert the style to AC7 first";
constexpr const char* NoChannel = "choose a channel first";
constexpr const char* NothingToPlay = "%s is EMPTY in the style's part table: nothing to play";
constexpr const char* NoRhythmGiven =
    "Give the number of a user rhythm: the keyboards keep user rhythms %d to %d.";
constexpr const char* NoRhythmNumber =
    "\"%s\" is no user rhythm number: the keyboards keep user rhythms %d to %d.";
constexpr const char* NothingSent = "%s: %s Nothing was sent.";

std::string Utf8(const std::string& text) {
    return Cp1252ToUtf8(text);
}

// One output for each input, in the same order, so an index into the result also fits the core's
// list.
std::vector<std::string> Utf8(const std::vector<std::string>& texts) {
    std::vector<std::string> out;
    for (const std::string& text : texts)
        out.push_back(Cp1252ToUtf8(text));
    return out;
}

// The refusal on one line, as the CLI shows it: line breaks become " / ".
std::string OneLine(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The first half of a CR LF pair is skipped, so the pair gives one separator: "a\r\nb"
        // becomes "a / b".
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        if (text[i] == '\r' || text[i] == '\n')
            out += " / ";
        else
            out += text[i];
    }
    // The conversion is done here, so callers pass the core's text as it is; text already in UTF-8
    // would be encoded twice.
    return Utf8(out);
}

// Both texts go in unchanged, so why must be UTF-8 already.
std::string Refused(const std::string& name, const std::string& why) {
    return Format(NothingWritten, name.c_str(), why.c_str());
}

// Flattens a stream into three parallel arrays. Bytes has no separators, so a reader must walk it
// with Lengths: a three-byte message followed by a two-byte one gives Lengths 3, 2 and five
// entries in Bytes.
PlaySchedule ScheduleOf(PlayableStream& play, std::string title) {
    PlaySchedule schedule;
    schedule.Title = std::move(title);
    std::int64_t total = 0;
    // The qualified name picks the core's function; unqualified, PlaySchedule is this namespace's
    // struct. The call also writes the pass length to total, which is read after the loop.
    for (const TimedMessage& message :
         vorelin::PlaySchedule(play.Stream, play.Ppqn, play.Bpm, OnePass, &total)) {
        const std::size_t length = ShortMessageLength(message.Status);
        // Messages without a short form are skipped before anything is stored, so TimesMs and
        // Lengths keep the same number of entries.
        if (length == 0)
            continue;
        schedule.TimesMs.push_back(static_cast<double>(message.TimeMs));
        schedule.Lengths.push_back(static_cast<std::uint8_t>(length));
        // MIDI marks a status byte by its top bit, so the data bytes are cut to the data range and
        // cannot be taken for one.
        const std::uint8_t bytes[] = {message.Status, static_cast<std::uint8_t>(message.Data1 & MaxMidiData),
                                      static_cast<std::uint8_t>(message.Data2 & MaxMidiData)};
        // Only the first length bytes go out: a two-byte message leaves Data2 behind.
        schedule.Bytes.insert(schedule.Bytes.end(), bytes, bytes + length);
    }
    schedule.PassMs = static_cast<double>(total);
    // Built from the stream itself, not from the arrays above, so the skipping in the loop has no
    // effect on it.
    schedule.MidiFile = StreamToMidiFile(play.Stream, play.Ppqn, play.Bpm, OnePass);
    return schedule;
}

const char* ProblemsWord(std::size_t count) {
    return count == 1 ? "problem" : "problems";
}

// Which of the three a file is, by the rules vorelin-cli send and audition go by.
InputKind KindOf(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    // The name alone is enough, so a file named as AC7 with other contents goes to the AC7 reader,
    // which then reports its problems.
    if (IsAc7Name(name) || IsAc7Image(bytes))
        return InputKind::Ac7;
    // Style is what remains when nothing else fits, not something tested for; whether the file
    // really is one shows when it is loaded.
    return IsCkfFile(name, bytes) ? InputKind::Ckf : InputKind::Style;
}

// Meant for AC7 and CKF only: another kind would also read "a CKF", so callers test the kind
// first.
const char* KindText(InputKind kind) {
    return kind == InputKind::Ac7 ? "an AC7" : "a CKF";
}

PlaySchedule Failed(const char* error) {
    PlaySchedule schedule;
    schedule.Error = error;
    return schedule;
}

} // namespace

// The workspace exists from the start, so the accessors can follow m_ws before a file is opened.
WebSession::WebSession() : m_ws(std::make_unique<Workspace>()) {}

OpenResult WebSession::Open(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    // This refusal comes before any member changes, so the file opened earlier stays in the
    // session. A file that fails later, in its reader, has already replaced it.
    if (bytes.size() > MaxStyleFileBytes) {
        OpenResult result;
        result.Error = Format(TooLarge, name.c_str(), bytes.size(), MaxStyleFileBytes);
        return result;
    }
    // A new workspace drops the old file's tables, selection and grid together. The name, bytes
    // and kind must be set before the switch, because the three open methods read them from the
    // members.
    m_ws = std::make_unique<Workspace>();
    m_name = name;
    m_bytes = bytes;
    m_kind = KindOf(name, bytes);
    m_partTableFound = false;
    m_ckfConverted = false;
    // Left in place, the previous file's AC7 elements would still play and its converted file
    // would still be sent.
    m_ac7.reset();
    m_ac7File.clear();
    switch (m_kind) {
    case InputKind::Ckf:
        return OpenCkf();
    case InputKind::Ac7:
        return OpenAc7();
    default:
        return OpenStyle();
    }
}

OpenResult WebSession::OpenStyle() {
    OpenResult result;
    MessageList log;
    const LoadFindings found = LoadStyleImage(*m_ws, log, m_name, m_bytes);
    result.Messages = Utf8(log.Messages);
    // Kept for ConvertCkf, which passes it to AllRestsRefusal.
    m_partTableFound = found.PartTableFound;
    // The track alone decides whether the style is loaded. The part table is reported only when
    // the track was read, so one failure does not give two messages.
    result.Loaded = found.TrackComplete;
    if (!found.TrackComplete)
        result.Error = Format(UnreadableStyle, Texts::ErrorReadingFile);
    else if (!found.PartTableFound)
        result.Warnings.push_back(Format(NoPartTable, Texts::CasmNotFound));
    return result;
}

// The grid of the file's sections and parts, for its plays and its AC7 files.
OpenResult WebSession::OpenCkf() {
    OpenResult result;
    const std::vector<std::string> problems = LoadCkf(*m_ws, m_bytes);
    if (!problems.empty()) {
        result.Problems = Utf8(problems);
        result.Error = Format(UnreadableCkf, problems.size(), ProblemsWord(problems.size()));
        return result;
    }
    // LoadCkf gets only the bytes, so the name is filled in here, as Reload does too.
    m_ws->StyleFileName = m_name;
    // The file fills the same grid a conversion would, so CkfPart can play it at once.
    m_ckfConverted = true;
    result.Loaded = true;
    return result;
}

// Its elements for their plays; the file itself is what a send takes.
OpenResult WebSession::OpenAc7() {
    OpenResult result;
    LoadedAc7 loaded;
    loaded.Report = ReadAc7(m_bytes, loaded.Image);
    const std::vector<std::string>& problems = loaded.Report.Problems;
    if (!problems.empty()) {
        result.Problems = Utf8(problems);
        result.Error = Format(UnreadableAc7, problems.size(), ProblemsWord(problems.size()));
        return result;
    }
    for (std::size_t e = 0; e < loaded.Report.Elements.size(); ++e)
        result.Elements.push_back(Utf8(Ac7ElementLine(loaded.Report, e)));
    // Moved last, because problems refers into loaded and the element lines are read from it. A
    // refused file never gets here and leaves m_ac7 empty, as Open set it.
    m_ac7 = std::move(loaded);
    result.Loaded = true;
    return result;
}

void WebSession::SelectSection(int line) {
    // ListSectionParts gets the line only through the workspace, so it has to be stored first.
    m_ws->SectionLineIndex = line;
    ListSectionParts(*m_ws);
}

void WebSession::SelectChannel(int line) {
    m_ws->ChannelLineIndex = line;
    SelectChannelLine(*m_ws);
}

// Writes to the workspace it is given, not to the members: ConvertCkf passes the session's own,
// MakeAc7 a temporary one. An AC7 file would fall through to the style loader, so both callers
// turn that kind away first.
bool WebSession::Reload(Workspace& ws, MessageList& log, ConvertResult& result) const {
    if (m_kind == InputKind::None) {
        result.Error = NoStyle;
        return false;
    }
    if (m_kind == InputKind::Ckf) {
        const std::vector<std::string> problems = LoadCkf(ws, m_bytes);
        if (!problems.empty()) {
            result.Problems = Utf8(problems);
            result.Error = Refused(m_name, CkfToConvert);
            return false;
        }
        ws.StyleFileName = m_name;
        return true;
    }
    const LoadFindings found = LoadStyleImage(ws, log, m_name, m_bytes);
    if (!found.TrackComplete) {
        result.Error = Refused(m_name, Format(UnreadableStyle, Texts::ErrorReadingFile));
        return false;
    }
    if (!found.PartTableFound)
        result.Warnings.push_back(Format(NoPartTable, Texts::CasmNotFound));
    return true;
}

ConvertResult WebSession::ConvertCkf() {
    ConvertResult result;
    result.FileName = PresetCkfFileName(m_name);
    if (m_kind == InputKind::Ckf || m_kind == InputKind::Ac7) {
        result.Error = Format(NotConverted, m_name.c_str(), KindText(m_kind));
        return result;
    }
    // From the style as opened, as a new window would: a play may have raised a channel's volume.
    const int section = m_ws->SectionLineIndex;
    // Both selections are saved because the reload fills the same workspace again.
    const int channel = m_ws->ChannelLineIndex;
    MessageList log;
    // Cleared before the reload, so a failure there leaves no grid marked as playable.
    m_ckfConverted = false;
    const bool loaded = Reload(*m_ws, log, result);
    // The section comes first, since the channel belongs to its list. Both are restored even after
    // a failed load, which is why the test of loaded waits.
    SelectSection(section);
    SelectChannel(channel);
    if (!loaded)
        return result;
    ConvertStyle(*m_ws, log);
    // Set before the refusals below: the grid can be played even when no file comes out of it.
    m_ckfConverted = true;
    result.Messages = Utf8(log.Messages);
    if (const std::string refusal = AllRestsRefusal(*m_ws, m_partTableFound); !refusal.empty()) {
        result.Error = Refused(m_name, Utf8(refusal));
        return result;
    }
    // The file is built from a copy: the build fills empty patterns with rests, which the grid's
    // plays would otherwise hear and the CLI's do not.
    Workspace copy = *m_ws;
    MessageList fileLog;
    CkfFileResult file = CkfFileOf(copy, fileLog);
    result.Messages.insert(result.Messages.end(), fileLog.Messages.begin(), fileLog.Messages.end());
    if (!file.Ok()) {
        result.Problems = Utf8(file.Problems);
        result.Error = Refused(m_name, OneLine(file.Refusal));
        return result;
    }
    // Read from the session's tables, not the copy, so the rests the build filled in are not seen
    // here.
    for (const ReadinessWarning& warning : KeyboardReadiness(*m_ws))
        result.Warnings.push_back(Utf8(warning.Text));
    result.Bytes = std::move(file.Bytes);
    return result;
}

ConvertResult WebSession::MakeAc7(int elements) const {
    ConvertResult result;
    result.FileName = PresetAc7FileName(m_name);
    if (m_kind == InputKind::Ac7) {
        result.Error = Format(NotConverted, m_name.c_str(), KindText(m_kind));
        return result;
    }
    // A separate workspace keeps the page's tables, selection and grid as they are, which lets the
    // const PrepareSend convert on its way.
    auto ws = std::make_unique<Workspace>();
    MessageList log;
    if (!Reload(*ws, log, result))
        return result;
    // Only 6 gives the small generation; 12, and any other number, gives twelve elements.
    const Ac7ConvertOptions options{elements == 6 ? Ac7Generation::Six : Ac7Generation::Twelve, nullptr};
    const bool ckf = m_kind == InputKind::Ckf;
    const Ac7Conversion conversion = ckf ? ConvertCkfToAc7(*ws, options) : ConvertStyleToAc7(*ws, options);
    for (const std::string& warning : conversion.Warnings)
        result.Warnings.push_back(Utf8(warning));
    if (conversion.Ok())
        result.Elements = Utf8(Ac7ElementLines(*ws, conversion, ckf));
    // A failed conversion is passed on as well, without its element lines; file.Ok() is the one
    // test that leads to the refusal.
    Ac7FileResult file = Ac7FileOf(conversion);
    if (!file.Ok()) {
        result.Problems = Utf8(file.Problems);
        result.Error = Refused(m_name, Utf8(file.Refusal));
        return result;
    }
    result.Bytes = std::move(file.Bytes);
    return result;
}

ConvertResult WebSession::ConvertAc7(int elements) {
    if (m_kind == InputKind::Ac7)
        return MakeAc7(elements); // the file opened stays what plays and what is sent
    // Dropped before the attempt, so after a failed conversion neither the old elements play nor
    // the old file is sent.
    m_ac7.reset();
    m_ac7File.clear();
    ConvertResult result = MakeAc7(elements);
    if (!result.Error.empty())
        return result;
    LoadedAc7 loaded;
    // The finished bytes are read back, so the plays come from the file itself and not from the
    // conversion's tables.
    loaded.Report = ReadAc7(result.Bytes, loaded.Image);
    if (loaded.Report.Valid())
        m_ac7 = std::move(loaded);
    // Kept whether or not the read-back was valid; that result only decides whether the elements
    // can be played.
    m_ac7File = result.Bytes;
    return result;
}

SendFile WebSession::PrepareSend(const std::string& slot) const {
    SendFile send;
    const char* const end = slot.data() + slot.size();
    // The number is parsed before the empty text is tested; for an empty slot the parse just fails
    // and Rhythm stays 0.
    const auto [stop, failure] = std::from_chars(slot.data(), end, send.Rhythm);
    if (slot.empty()) {
        send.Error = Format(NoRhythmGiven, FirstUserRhythm, LastUserRhythm);
        return send;
    }
    // The whole text must be the number: "12" passes, "12a" stops early at the "a", and " 12"
    // fails because from_chars skips no blanks. "-5" does parse and is left to CheckUserRhythm.
    if (failure != std::errc() || stop != end) {
        send.Error = Format(NoRhythmNumber, slot.c_str(), FirstUserRhythm, LastUserRhythm);
        return send;
    }
    if (const TransferCheck check = CheckUserRhythm(send.Rhythm); !check.Ok()) {
        send.Error = check.Text;
        return send;
    }
    // An AC7 file goes as it is, as vorelin-cli send takes one.
    const bool asOpened = m_kind == InputKind::Ac7;
    send.FileName = asOpened ? m_name : PresetAc7FileName(m_name);
    if (asOpened) {
        send.Bytes = m_bytes;
    } else if (m_ac7File.empty()) {
        // MakeAc7, unlike ConvertAc7, stores nothing, so each such send converts again. The
        // warnings are taken before the error is tested and so reach the page even with a refusal.
        ConvertResult converted = MakeAc7(Ac7ElementCount(Ac7Generation::Twelve));
        send.Warnings = std::move(converted.Warnings);
        if (!converted.Error.empty()) {
            send.Error = std::move(converted.Error);
            return send;
        }
        send.Bytes = std::move(converted.Bytes);
    } else {
        send.Bytes = m_ac7File;
    }
    // Applies to all three sources, the file sent as opened included. A refusal empties Bytes but
    // keeps the name and rhythm.
    if (const TransferCheck check = CheckUpload(send.Bytes, send.Rhythm); !check.Ok()) {
        send.Error = Format(NothingSent, send.FileName.c_str(), check.Text.c_str());
        send.Bytes.clear();
    }
    return send;
}

PlaySchedule WebSession::StyleChannel() {
    Workspace& ws = *m_ws;
    if (!ws.HasStreams())
        return Failed(NoStyle);
    if (ws.ChannelLineIndex < 0)
        return Failed(NoChannel);
    // The list's line is translated to a section number, while the channel line is used as the
    // channel number directly. Both are checked before they index the tables.
    const int s = SectionOfLine(ws.SectionLineIndex);
    const int c = ws.ChannelLineIndex;
    if (!IsStyleSection(s) || !IsChannel(c))
        return Failed(NoChannel);
    const std::string title = Format("channel %d of section %d (%s)", c, s, Utf8(ws.SectionNames[s]).c_str());
    if (ws.StyleParts[s][c].PartName == Texts::EmptyPartName) {
        PlaySchedule schedule;
        schedule.Error = Format(NothingToPlay, title.c_str());
        return schedule;
    }
    PlayableStream play = StyleChannelPlay(ws, s, c);
    return ScheduleOf(play, title);
}

PlaySchedule WebSession::CkfPart(int j, int p) {
    if (!m_ckfConverted)
        return Failed(NoCkf);
    if (!IsCkfSection(j) || (p != WholeSection && !IsCkfPart(p)))
        return Failed(NoCkf);
    // The whole section is titled by the section's name alone, a single part as "part of section".
    if (p == WholeSection) {
        PlayableStream play = CkfSectionPlay(*m_ws, j);
        return ScheduleOf(play, Utf8(CkfSectionNames[j]));
    }
    PlayableStream play = CkfPartPlay(*m_ws, j, p);
    return ScheduleOf(play, Utf8(Format("%s of %s", CkfPartNames[p], CkfSectionNames[j])));
}

PlaySchedule WebSession::Ac7Element(int e, int p) {
    if (!m_ac7)
        return Failed(NoAc7);
    const int count = m_ac7->Report.ElementCount;
    // With a count of 12, e runs from 0 to 11; p runs from -1 to one below Ac7Parts.
    if (e < 0 || e >= count || p < WholeElement || p >= Ac7Parts)
        return Failed(NoAc7);
    PlayableStream play = Ac7ElementPlay(m_ac7->Image, m_ac7->Report, e, p);
    const std::string element = Ac7ElementName(count, e);
    return ScheduleOf(play, p == WholeElement ? element : std::string(Ac7PartName(p)) + " of " + element);
}

// The lists are a style's: a CKF file has no channels to list, an AC7 file lists its elements.
std::vector<std::string> WebSession::SectionLines() const {
    return m_kind == InputKind::Style ? Utf8(m_ws->SectionLines) : std::vector<std::string>();
}

std::vector<std::string> WebSession::ChannelLines() const {
    return m_kind == InputKind::Style ? Utf8(m_ws->ChannelLines) : std::vector<std::string>();
}

std::vector<std::string> WebSession::PlayLog() const {
    return Utf8(m_ws->PlayLog);
}

std::string WebSession::GridCell(int column, int row) const {
    // The upper bounds are inclusive: the grid has one column more than CkfSections and one row
    // more than CkfParts.
    if (column < 0 || column > CkfSections || row < 0 || row > CkfParts)
        return {};
    return Utf8(m_ws->GridCells[column][row]);
}

std::string WebSession::CellSource(int j, int p) const {
    if (!IsCkfSection(j) || !IsCkfPart(p))
        return {};
    const PatternSource& source = m_ws->PatternSources[j][p];
    // An unplaced pattern has no source to name, so this comes before its section number is used
    // as an index.
    if (!source.Placed())
        return {};
    return Utf8(Format("channel %d of section %d (%s)", source.Channel, source.Section,
                       m_ws->SectionNames[source.Section].c_str()));
}

} // namespace vorelin::web
