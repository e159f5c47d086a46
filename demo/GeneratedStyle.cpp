/*
 * Builds a style in memory around one generated run of track bytes, sized by the caller. The notes
 * argument picks its shape: zeros behind a clock byte, or note-ons with varying timing and
 * channels. The builder takes the run as a single event, then the end of track and the part
 * tables.
 */
#include "demo/GeneratedStyle.h"

#include <cstdint>

namespace vorelin::demo {

namespace {
constexpr std::uint16_t Division = 480;
constexpr std::uint32_t HalfSecondQuarter = 500000; // 120 bpm
constexpr std::uint8_t ClockByte = 0xF8;
constexpr std::uint8_t NoteOnStatus = 0x90;
constexpr std::uint8_t NoteOnCh8 = NoteOnStatus | 8;
constexpr std::uint8_t FirstKey = 36;
constexpr std::uint8_t Keys = 48;
constexpr std::uint8_t KeyStep = 7;
constexpr std::uint8_t Loud = 100;
constexpr std::uint8_t EveryOtherDelta = 60;
} // namespace

Bytes GeneratedStyle(std::size_t trackBytes, GeneratedNotes notes) {
    StyleBuilder style(Division);
    style.TimeSignature(0, 4, 2)
        .Tempo(0, HalfSecondQuarter)
        .Marker(0, "SFF1")
        .Marker(0, "SInt")
        .Marker(0, "Main A");
    // The notes after the first one's delta time, which Event writes.
    static constexpr std::uint8_t Channels[] = {9, 10, 11, 12, 8};
    Bytes body;
    body.reserve(trackBytes);
    if (notes == GeneratedNotes::OneByteEvents) {
        body.push_back(ClockByte);
        // This already reaches trackBytes, so the note loop below is skipped.
        body.resize(trackBytes, 0);
    }
    std::uint8_t key = FirstKey;
    // Notes are added whole, so the run can end up to three bytes past trackBytes.
    for (std::size_t n = 0; body.size() < trackBytes; ++n) {
        if (n > 0)
            body.push_back(n % 2 == 0 || notes == GeneratedNotes::AllAtOnce ? 0 : EveryOtherDelta);
        const std::uint8_t velocity = n % 4 < 2 ? Loud : 0;
        // Spread changes channel on every note and so needs each status byte; otherwise the first
        // one serves all through MIDI running status.
        if (notes == GeneratedNotes::Spread)
            body.push_back(static_cast<std::uint8_t>(NoteOnStatus | Channels[n % 5]));
        else if (n == 0)
            body.push_back(NoteOnCh8);
        body.insert(body.end(), {key, velocity});
        // Keys stay within 36 to 83: 78 is followed by 37.
        key = static_cast<std::uint8_t>(FirstKey + (key - FirstKey + KeyStep) % Keys);
    }
    style.Event(0, body).EndOfTrack().Group("Main A",
                                            {Ctab(9, "Drums", 9), Ctab(10, "Bass", 10), Ctab(11, "Chord", 11),
                                             Ctab(12, "Pad", 12), Ctab(8, "Rhythm", 8)});
    return style.Build();
}

} // namespace vorelin::demo
