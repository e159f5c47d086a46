#pragma once
// A play stream without a MIDI output: the messages the player sends and when (for rendering it
// offline), and the stream as a Standard MIDI File (for any other program to play or show).
// Both read the stream as the player does: delays in ticks since the previous record, rests
// (IsRest) that wait and send nothing, a trailing piece shorter than a record left out.
#include "platform/TimedMessage.h"
#include "workspace/Workspace.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vorelin {

// Every message PlayStream sends for `passes` passes over the stream (as if Repeat were checked
// for exactly that many; one pass where a pass has no wait, as the player plays it; none for
// passes of 0 or less), each at the time since the start at which
// the player sends it when every wait lasts exactly its WaitMs: the waits add up, each rounded on
// its own, with no correction against the start. Rests send nothing and move the time on. The
// messages are the records' bytes unchanged, whatever they hold, as the player sends them.
// totalMs, when given, receives the end of the last wait, where the player's closing pause begins.
// Times that would pass the range of std::int64_t stay at its largest value. The schedule holds
// every message of every pass, so the caller bounds passes.
std::vector<TimedMessage> PlaySchedule(const MemoryStream& stream, std::uint16_t ppqn, std::uint16_t bpm,
                                       int passes, std::int64_t* totalMs = nullptr);

// The messages of PlaySchedule one at a time, made as they are asked for: a render of many passes
// never holds them all. It keeps the stream (moved in, or copied).
class ScheduleReader : public TimedMessageSource {
public:
    ScheduleReader(MemoryStream stream, std::uint16_t ppqn, std::uint16_t bpm, int passes);
    bool Next(TimedMessage& message) override;
    // The time reached: that of the last record read, and after the last message the total of
    // PlaySchedule.
    std::int64_t NowMs() const { return m_nowMs; }

private:
    MemoryStream m_stream;
    std::uint16_t m_ppqn;
    std::uint16_t m_bpm;
    int m_passesLeft;
    std::int64_t m_nowMs = 0;
};

// What a render of `passes` passes over the stream comes to, counted from one pass without
// making anything, so that a render too large is refused before it begins.
struct ScheduleSize {
    int Passes = 0; // the passes played: 0 for passes of 0 or less, 1 where a pass has no wait
    std::uint64_t MessagesPerPass = 0;
    std::uint64_t Messages = 0;      // PlaySchedule's size
    std::int64_t EndMs = 0;          // PlaySchedule's totalMs
    std::uint64_t MidiFileBytes = 0; // StreamToMidiFile's size, whether or not a file could hold it
};
ScheduleSize CountSchedule(const MemoryStream& stream, std::uint16_t ppqn, std::uint16_t bpm, int passes);

// The most messages a render sends over all its passes: a hundred passes of the fullest CKF file
// (about 22,000 events) twice over, where a hundred passes of the densest section of the real
// styles (4,715 records) send under half a million. Each message costs the synthesizer some
// microseconds even where no time passes between them.
constexpr std::uint64_t MaxRenderMessages = 5'000'000;
// The largest MIDI file a render writes, which is made in memory: what those messages need with
// room to spare.
constexpr std::uint64_t MaxRenderMidiFileBytes = 64ull * 1024 * 1024;

// Why a render of that size is refused, with its figures ("the render would send ... messages");
// empty for one within the limits. A MIDI file's size is checked only where one is written; a WAV
// file's length is the renderer's to check.
std::string RenderRefusal(const ScheduleSize& size, bool midiFile);

// The division a MIDI file of a stream at ppqn says: ppqn itself; 96 (the CKF resolution) for a
// ppqn of 0, which has no tick length (the file keeps the delays and plays them at 96 ticks per
// quarter note); and ppqn / 2 for one from 0x8000 on, which a MIDI file would read as SMPTE time
// (the tempo then makes each tick last as long as it does at ppqn).
std::uint16_t MidiFileDivision(std::uint16_t ppqn);

// The tempo meta event's microseconds per quarter note for a stream at ppqn and bpm, in a file of
// MidiFileDivision(ppqn): 60,000,000 / bpm to the nearest microsecond (a bpm of 0 plays at 120, as
// the player does), scaled where the division is not ppqn. A tempo slower than the 24-bit field can
// hold (below about 3.6 bpm) is written as the slowest it holds.
std::uint32_t MidiFileTempo(std::uint16_t ppqn, std::uint16_t bpm);

// The stream as a Standard MIDI File: format 0 with one track, division MidiFileDivision(ppqn);
// the track holds a tempo event of MidiFileTempo(ppqn, bpm) at 0, the stream's channel messages
// `passes` times over, once where a pass has no wait as the player plays it (each with its status byte, no
// running status; data bytes keep their low seven bits, a program change or channel pressure one data byte),
// and the end of track after the last record's delay. Each message's delta is the delays in ticks since the
// previous message: its own and those of the records left out before it, which are the rests and the records
// whose status is no channel message (a system message or a data byte, which the synthesizers ignore and a
// file cannot hold). A delta above the 28 bits a MIDI file allows is carried by empty text events of the
// largest delta each. Throws std::length_error for a track past the 4 GiB a file can hold.
std::vector<std::uint8_t> StreamToMidiFile(const MemoryStream& stream, std::uint16_t ppqn, std::uint16_t bpm,
                                           int passes);

} // namespace vorelin
