#pragma once
// Reads an AC7 file image back: what its segments, elements, tracks and mixer hold, and every
// fault found in them. Values that real keyboards write outside the documented ranges are notes,
// not problems; values no real file carries and no keyboard can take (a velocity above 127, an
// event code the format does not have, a chord table past 35) are problems. Never reads outside
// the image, whatever it holds.
#include "ac7/Ac7Format.h"
#include "ac7/Ac7Image.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorelin {

struct Ac7TrackReport {
    int Part = -1; // 0 Percussion .. 7 Chord 5; -1 for an indicator of no part
    std::uint8_t Indicator = 0;
    bool InDrum = false;   // stored in DRUM (parts 0 and 1) rather than OTHR
    std::size_t Index = 0; // in its segment
    std::uint16_t MixerWord = 0;
    std::size_t MixerWordAt = 0;                                // where MixerWord lies, from the file start
    std::array<std::uint8_t, Ac7Format::StarterSize> Starter{}; // OTHR tracks only
    std::size_t Address = 0;                                    // from the file start
    std::size_t Size = 0; // bytes up to the next track (or the segment end)
    std::size_t Events = 0;
    std::size_t Notes = 0;         // note events with a velocity above 0
    std::uint64_t LengthTicks = 0; // the element's length for an empty track
    bool Empty = false;            // only [E5], the jump 80 FF 04 and the end event
    bool Editable = false;         // opens with E5
    bool LengthMatches = false;    // lasts exactly bars x bar
    bool Decoded = false;          // its data could be found and read
};

struct Ac7ElementReport {
    std::uint8_t TimeSignatureByte = 0;
    std::uint32_t TimeSigNum = 0;
    std::uint32_t TimeSigDen = 0;
    std::uint8_t Bars = 0;
    std::uint32_t LengthTicks = 0; // bars x ticks per bar
    std::vector<Ac7TrackReport> Tracks;
};

struct Ac7Report {
    std::size_t FileSize = 0;
    bool IsAc7 = false;     // begins with AC07
    bool IsCkfBody = false; // begins with ACZF instead
    int ElementCount = 0;   // 12 or 6 once read; 0 before
    std::string Name;       // up to the first NUL, trailing blanks removed
    std::uint8_t Tempo = 0; // 0 when the common atoms have none
    std::uint8_t TimeSignatureByte = 0;
    std::vector<Ac7ElementReport> Elements;
    std::vector<Ac7MixerRecord> Mixer;
    std::size_t DrumTracks = 0;
    std::size_t OtherTracks = 0;
    // One readable line per fault, e.g. "Variation 1 / Bass: its end event is not its last".
    std::vector<std::string> Problems;
    // Values outside the documented ranges that real files carry, and other oddities.
    std::vector<std::string> Notes;

    bool Valid() const { return Problems.empty(); }
    std::optional<Ac7Generation> Generation() const;
};

// Decodes and checks a whole file image.
Ac7Report ReadAc7(std::span<const std::uint8_t> file);
// The same, also filling image with what the file holds; image is complete only for a valid report.
Ac7Report ReadAc7(std::span<const std::uint8_t> file, Ac7Image& image);

// Whether a file is taken as AC7: named .ac7 (in any case), or beginning with AC07.
bool IsAc7Name(std::string_view path);
bool IsAc7Image(std::span<const std::uint8_t> bytes);

// What element e (0-based) of a read file is, as ac7-info lists it:
// "element 2: Variation 1, 4 bars, 4/4, 8 tracks".
std::string Ac7ElementLine(const Ac7Report& report, std::size_t e);
// "4/4".
std::string Ac7TimeSignatureText(const Ac7ElementReport& element);

// "Intro", "Variation 1" ... "Ending 2" for element number e (0-based) of an element count.
const char* Ac7ElementName(int count, int e);
// "Percussion", "Drum", "Bass", "Chord 1" ... "Chord 5".
const char* Ac7PartName(int part);
// The part an indicator byte names, or -1.
int Ac7PartOfIndicator(std::uint8_t indicator);

} // namespace vorelin
