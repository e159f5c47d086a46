/*
 * Rebuilds one row of event text on demand by decoding the kept track bytes again. EventListingRow
 * picks the checkpoint ahead of the row, restores its offset, time, running status, tempo and time
 * signature, and reads forward. Advance folds each decoded event into that state, and RowTexts
 * then formats the event the loop stopped on, with help from MetaTexts for meta events. The
 * workspace is only read, so the order in which rows are asked for does not matter.
 */
#include "style/EventListing.h"

#include "style/ByteReader.h"
#include "style/TrackEvent.h"
#include "workspace/NameTables.h"
#include "workspace/TextFormat.h"

#include <string>

namespace vorelin {

namespace {

// Subscripts of a ListingRow, in the order the texts stand in the row; reordering them moves the
// texts to other columns.
enum Column { Number, Position, StatusText, DataText, Description };

constexpr char HexDigits[] = "0123456789ABCDEF";
constexpr int MinLengthDigits = 4;

void AppendHex(std::string& text, std::uint8_t byte) {
    text += HexDigits[byte >> 4];
    text += HexDigits[byte & 0x0F];
}

std::string HexText(const std::uint8_t* bytes, std::size_t count) {
    std::string text;
    text.reserve(2 * count);
    for (std::size_t i = 0; i < count; ++i)
        AppendHex(text, bytes[i]);
    return text;
}

// " (%.4X bytes)": the length in upper-case hexadecimal, at least four digits.
void AppendLengthText(std::string& text, std::uint32_t length) {
    // Eight digits hold the largest 32-bit length.
    char digits[8];
    int count = 0;
    // Digits come out lowest first and are written back in reverse. The body runs once even for
    // length 0, giving "0000". Length 300 is 0x12C: C, 2, 1 are stored, one zero is padded, and
    // the text is " (012C bytes)".
    do {
        digits[count++] = HexDigits[length & 0x0F];
        length >>= 4;
    } while (length != 0);
    text += " (";
    for (int i = count; i < MinLengthDigits; ++i)
        text += '0';
    while (count > 0)
        text += digits[--count];
    text += " bytes)";
}

const char* ChannelDescription(std::uint8_t status) {
    static constexpr const char* Descriptions[] = {" (nota)",           " (nota)",
                                                   " (aftertouch)",     " (controller)",
                                                   " (program change)", " (channel pressure)",
                                                   " (pitchwheel)"};
    // The high nibble selects the entry, so the channel does not matter: status 0xB3 gives 11 - 8
    // = 3, " (controller)". The caller must pass a channel status, 0x80 to 0xEF, or the index
    // leaves the table.
    return Descriptions[(status >> 4) - (Status::NoteOff >> 4)];
}

const char* SystemDescription(std::uint8_t status) {
    switch (status) {
    case Status::TimeCode:
        return " (mtc)";
    case Status::SongPosition:
        return " (songpos)";
    default:
        return " (songsel)";
    }
}

const char* MetaDescription(std::uint8_t type) {
    // The whole range of text types shares this description, not just markers.
    if (type >= MetaType::FirstText && type <= MetaType::LastText)
        return " (marker)";
    switch (type) {
    case MetaType::EndOfTrack:
        return " ENDOFTRACK!!!!";
    case MetaType::Tempo:
        return " (tempo)";
    case MetaType::TimeSignature:
        return " (time signature)";
    case MetaType::Proprietary:
        return " (prop)";
    default:
        return " (ff)";
    }
}

// The state after the event, as the track reader left the workspace.
void Advance(ListingCheckpoint& state, const TrackEvent& event, const std::uint8_t* track) {
    // The delta counts for events of every kind, so it is added before the others return.
    state.Time += event.Delta;
    if (event.Kind != EventKind::Meta)
        return;
    if (event.MetaType == MetaType::TimeSignature) {
        state.TimeSigNum = event.Data[0];
        state.TimeSigDen = TimeSigDenominator(event.Data[1]);
    } else if (event.MetaType == MetaType::Tempo) {
        state.TempoBpm = TempoAfter(state.TempoBpm, track + event.PayloadAt, event.Length);
    }
}

// Expects the state already advanced past this event, so a tempo or time signature row shows the
// value it sets, not the one before it.
void MetaTexts(ListingRow& text, const ListingCheckpoint& state, const TrackEvent& event,
               const std::uint8_t* payload) {
    AppendHex(text[StatusText], event.MetaType);
    AppendLengthText(text[StatusText], event.Length);
    text[Description] = MetaDescription(event.MetaType);
    const std::uint8_t type = event.MetaType;
    if (type == MetaType::TimeSignature)
        text[DataText] = Format(" (%u/%u)", state.TimeSigNum, state.TimeSigDen);
    else if (type >= MetaType::FirstText && type <= MetaType::LastText)
        text[DataText] = std::string(payload, payload + event.Length);
    else if (type == MetaType::EndOfTrack)
        text[DataText] = "00";
    else if (type == MetaType::Tempo)
        text[DataText] = HexText(payload, event.Length) + " BPM=" + std::to_string(state.TempoBpm);
    else
        text[DataText] = HexText(payload, event.Length);
}

ListingRow RowTexts(std::size_t row, const ListingCheckpoint& state, const TrackEvent& event,
                    const EventListing& listing) {
    ListingRow text;
    // Cut to 16 bits just as the track reader does for TicksPerBar, so both work out positions
    // from the same bar length.
    const auto ticksPerBar =
        static_cast<std::uint16_t>(BarLength(listing.Ppqn, state.TimeSigNum, state.TimeSigDen));
    text[Number] = std::to_string(row);
    text[Position] = PositionText(state.Time, ticksPerBar, listing.Ppqn);
    text[StatusText] = Hex2(event.Status);
    const std::uint8_t* payload = HasPayload(event) ? listing.Track.data() + event.PayloadAt : nullptr;
    switch (event.Kind) {
    case EventKind::Channel:
        text[DataText] = HexText(event.Data, event.DataCount);
        // The mask drops the channel, so a program change on any channel also gets its instrument
        // name.
        if ((event.Status & Status::KindMask) == Status::ProgramChange)
            text[DataText] += std::string(" ") + InstrumentName(event.Data[0]);
        text[Description] = ChannelDescription(event.Status);
        break;
    case EventKind::Sysex:
        text[DataText] = HexText(payload, event.Length);
        text[Description] = " (sysex)";
        break;
    case EventKind::System:
        text[DataText] = HexText(event.Data, event.DataCount);
        text[Description] = SystemDescription(event.Status);
        break;
    case EventKind::WithoutData:
        text[DataText] = "-";
        text[Description] = " (f6-f8-fa-fb-fc-fe)";
        break;
    case EventKind::Meta:
        MetaTexts(text, state, event, payload);
        break;
    case EventKind::Unrecognised:
        break;
    }
    return text;
}

} // namespace

std::size_t EventListingRowCount(const Workspace& ws) {
    return ws.Listing.Rows;
}

ListingRow EventListingRow(const Workspace& ws, std::size_t row) {
    const EventListing& listing = ws.Listing;
    // Row 1 is the first event, hence the minus 1: with N rows to a checkpoint, rows 1 to N use
    // checkpoint 0 and row N + 1 starts checkpoint 1.
    const std::size_t checkpoint = row == 0 ? 0 : (row - 1) / ListingCheckpointRows;
    if (row == 0 || row >= listing.Rows || checkpoint >= listing.Checkpoints.size())
        return {};
    // Read on from the checkpoint ahead of the row to the row's own event.
    ListingCheckpoint state = listing.Checkpoints[checkpoint];
    // Checkpoint offsets count from the start of the track, which is also where this copy of the
    // bytes begins.
    ByteReader track(listing.Track);
    track.Seek(state.Offset);
    TrackEvent event;
    // Starts at the checkpoint's first row, which is never past the wanted one, so the loop ends
    // there or at a failed read after at most ListingCheckpointRows events.
    for (std::size_t at = 1 + checkpoint * ListingCheckpointRows;; ++at) {
        if (!ReadTrackEvent(track, state.RunningStatus, event))
            return {}; // not an event the load listed
        // Must come before the row test, because RowTexts needs the time and settings with the
        // row's own event included.
        Advance(state, event, listing.Track.data());
        if (at == row)
            return RowTexts(row, state, event, listing);
    }
}

} // namespace vorelin
