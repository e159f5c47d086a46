/*
 * Turns a rhythm plan into the AC7 image in memory: common atoms, one record per element, the
 * track stores and the mixer table. BuildAc7Image completes and sorts each element's tracks, has
 * EncodeAc7Events write their events, and appends the bytes to the drum store or the other store.
 * The element's atoms refer to tracks and mixer records by index, so the order in which these are
 * appended is part of the result. Names take a path of their own, from UTF-8 or Windows-1252 down
 * to plain ASCII of a fixed size.
 */
#include "ac7/Ac7Build.h"

#include "workspace/Cp1252.h"

#include <algorithm>
#include <iterator>

namespace vorelin {

namespace {

using namespace Ac7Format;

// The largest gap an event's one-byte delta can hold; PutJumps carries longer ones.
constexpr std::uint32_t MaxDelta = 255;
constexpr std::uint32_t MaxJump = 0xFFFF;
// A quarter note is thus 384 / 4 = 96 ticks.
constexpr std::uint32_t TicksPerWhole = 384;
constexpr std::uint8_t DrumKitBank = 120;
constexpr std::uint8_t DefaultVolume = 100;
constexpr std::uint8_t CentrePan = 64;
constexpr std::uint8_t DefaultReverb = 40;
constexpr char NamePad = ' ';
constexpr char NameStandIn = '_'; // for a character the name cannot hold

// The plain letters of the Windows-1252 letters from U+00C0 to U+00FF, one entry each; "_" where
// the character is no letter (the multiplication and division signs).
constexpr const char* LatinLetters[64] = {
    "A", "A", "A", "A", "A", "A", "AE", "C", "E", "E", "E", "E", "I", "I", "I",  "I",
    "D", "N", "O", "O", "O", "O", "O",  "_", "O", "U", "U", "U", "U", "Y", "TH", "ss",
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i",  "i",
    "d", "n", "o", "o", "o", "o", "o",  "_", "o", "u", "u", "u", "u", "y", "th", "y"};
constexpr char32_t FirstLatinLetter = 0xC0;
// The letters Windows-1252 has outside that block.
struct Letter {
    char32_t CodePoint;
    const char* Plain;
};
constexpr Letter FurtherLetters[] = {{0x0152, "OE"}, {0x0153, "oe"}, {0x0160, "S"}, {0x0161, "s"},
                                     {0x0178, "Y"},  {0x017D, "Z"},  {0x017E, "z"}, {0x0192, "f"}};
constexpr char32_t FirstPrintable = ' ';
constexpr char32_t LastPrintable = '~';
// Lies above U+10FFFF, so no decoded character can be mistaken for it.
constexpr char32_t NoCodePoint = 0xFFFFFFFF;

// The code point of the UTF-8 sequence at text[at], and its length; NoCodePoint for a byte that
// begins none (a malformed, overlong or cut sequence).
char32_t DecodeUtf8(std::string_view text, std::size_t at, std::size_t& length) {
    const auto lead = static_cast<unsigned char>(text[at]);
    // Set before any check, so that on every failure the caller moves on by one byte and tries
    // again at the next.
    length = 1;
    if (lead < 0x80)
        return lead;
    // Leads below 0xC2 are continuation bytes or could only begin overlong forms, and those from
    // 0xF5 up would pass U+10FFFF; both get size 0.
    const std::size_t size = lead < 0xC2 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 0;
    if (size == 0 || at + size > text.size())
        return NoCodePoint;
    // The shift leaves the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for four.
    // For C3 A9 that is 3, and 3 << 6 | 0x29 gives U+00E9.
    char32_t cp = lead & (0x7F >> size);
    for (std::size_t i = 1; i < size; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80)
            return NoCodePoint;
        cp = cp << 6 | (next & 0x3F);
    }
    // The lowest code point that needs each length, indexed by size; the first two entries are
    // only there to fill the places. Anything lower is overlong, and the surrogates are refused as
    // well.
    constexpr char32_t Least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < Least[size] || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000))
        return NoCodePoint;
    length = size;
    return cp;
}

// What the name holds of one character.
std::string PlainCharacter(char32_t cp) {
    // The result can be two characters long, as U+00C6 becomes "AE", so the caller has to limit
    // the length itself.
    if (cp >= FirstPrintable && cp <= LastPrintable)
        return std::string(1, static_cast<char>(cp));
    // U+00E9 is entry 0xE9 - 0xC0 = 41, which is "e".
    if (cp >= FirstLatinLetter && cp < FirstLatinLetter + std::size(LatinLetters))
        return LatinLetters[cp - FirstLatinLetter];
    for (const Letter& letter : FurtherLetters)
        if (letter.CodePoint == cp)
            return letter.Plain;
    // Control characters and NoCodePoint end up here too.
    return std::string(1, NameStandIn);
}

// The code point of a byte that is no UTF-8, read as Windows-1252.
char32_t Cp1252CodePoint(char byte) {
    // Goes through UTF-8 to reuse the existing Windows-1252 table. A lone byte E9 becomes U+00E9
    // and so "e" in the name.
    const std::string utf8 = Cp1252ToUtf8(std::string_view(&byte, 1));
    std::size_t length = 0;
    return DecodeUtf8(utf8, 0, length);
}
// Elements 7 and 12 of the newer generation: hidden slots, every track opened by E5 (as in every
// real file), 4 bars.
constexpr int HiddenElements[] = {6, 11};

// The common atoms after the name, time signature and tempo, as all shared files of the 12-element
// generation carry them: volume, reverb, chorus and delay settings, then the buttons of elements 7..12.
const std::vector<Ac7Atom> TwelveCommonTail = {
    {0x09, {0x7A}},       {0x40, {0x17}},
    {0x46, {0x01, 0x50}}, {0x46, {0x03, 0x50}},
    {0x46, {0x04, 0x3C}}, {0x46, {0x05, 0x55}},
    {0x41, {0x02}},       {0x47, {0x02, 0x0A}},
    {0x42, {0x01}},       {0x48, {0x01, 0x00, 0x19}},
    {0x48, {0x02, 0x40}}, {0x48, {0x03, 0x00}},
    {0x48, {0x04, 0x7F}}, {0x48, {0x05, 0x00}},
    {0x48, {0x06, 0x40}}, {0x48, {0x07, 0x7F}},
    {0x48, {0x08, 0x00}}, {0x48, {0x09, 0x7F}},
    {0x45, {0x15}},       {0x48, {0x0C, 0x7F}},
    {0x11, {0x06, 0x01}}, {0x11, {0x07, 0x12}},
    {0x11, {0x08, 0x13}}, {0x11, {0x09, 0x22}},
    {0x11, {0x0A, 0x23}}, {0x11, {0x0B, 0x31}},
};
// The element atoms after the track lists in the 12-element generation: delay sends, an empty DSP
// block and an empty per-sound block.
const std::vector<Ac7Atom> TwelveElementTail = {
    {0x30, {0x50, 0x50, 0x00, 0x1E, 0x1E, 0x1E, 0x1E, 0x1E}}, {0xFD, {}}, {0xFE, {}}};

// The delta is cut to its low byte, so a gap that can exceed MaxDelta has to pass through PutJumps
// first.
void PutEvent(std::vector<std::uint8_t>& out, std::uint32_t delta, std::uint8_t code, std::uint8_t value) {
    out.insert(out.end(), {static_cast<std::uint8_t>(delta), code, value});
}

// Jumps carrying a gap above 255 ticks whole; returns the delta left for the next event.
std::uint32_t PutJumps(std::vector<std::uint8_t>& out, std::uint32_t gap) {
    // A gap that fits writes nothing and is returned as it is. A longer one goes entirely into
    // jumps, and the next event gets delta 0.
    if (gap <= MaxDelta)
        return gap;
    while (gap > 0) {
        // Each jump splits into a remainder in the delta and a count of JumpUnit in the value,
        // which together give the jump. A gap of 70000 takes two: 65535 and 4465.
        const std::uint32_t jump = std::min(gap, MaxJump);
        PutEvent(out, jump % JumpUnit, JumpCode, static_cast<std::uint8_t>(jump / JumpUnit));
        gap -= jump;
    }
    return 0;
}

// Low byte first: 0x1234 is stored as 34 12. Bits above the sixteenth are dropped.
void Put16(std::vector<std::uint8_t>& out, std::size_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

} // namespace

// 3/4 gives 384 / 4 * 3 = 288 ticks, and 6/8 gives 48 * 6 = 288. The division comes first, so the
// result is exact only for denominators that divide 384. A denominator of 0 gives 0 instead of a
// division by zero.
std::uint32_t Ac7BarTicks(std::uint32_t numerator, std::uint32_t denominator) {
    return denominator == 0 ? 0 : TicksPerWhole / denominator * numerator;
}

std::vector<std::uint8_t> EncodeAc7Events(const std::vector<Ac7TimedEvent>& events, std::uint32_t length,
                                          bool editable) {
    std::vector<std::uint8_t> out;
    if (editable)
        PutEvent(out, 0, EditableCode, 0);
    // A track without events has one fixed form that does not depend on length.
    if (events.empty()) {
        PutEvent(out, EmptyJumpDelta, JumpCode, EmptyJumpValue);
        PutEvent(out, 0, EndCode, 0);
        return out;
    }
    std::uint32_t position = 0;
    for (const Ac7TimedEvent& event : events) {
        // An event earlier than the one before it is moved up to that one's tick; otherwise the
        // unsigned subtraction would wrap to a huge gap. Ticks 100 and 90 give the second event a
        // delta of 0.
        const std::uint32_t tick = std::max(event.Tick, position);
        // The argument is evaluated before PutEvent runs, so the jumps land in out ahead of the
        // event they lead to.
        PutEvent(out, PutJumps(out, tick - position), event.Code, event.Value);
        position = tick;
    }
    // The end event stands at length, so a track lasts its full bars: length 1152 after a last
    // event at 1000 leaves 152. When events run past length, it follows the last one directly.
    PutEvent(out, PutJumps(out, length > position ? length - position : 0), EndCode, 0);
    return out;
}

Ac7MixerRecord DefaultAc7Mixer(int part) {
    return {0, IsAc7DrumPart(part) ? DrumKitBank : std::uint8_t{0}, DefaultVolume, CentrePan, DefaultReverb,
            0};
}

std::vector<std::uint8_t> Ac7NameBytes(std::string_view name) {
    std::string plain;
    // Stops once enough characters are collected; length comes from DecodeUtf8 and is 1 after a
    // failure, so the loop moves on in either case.
    for (std::size_t at = 0, length = 0; at < name.size() && plain.size() < NameSize; at += length) {
        char32_t cp = DecodeUtf8(name, at, length);
        if (cp == NoCodePoint)
            cp = Cp1252CodePoint(name[at]);
        plain += PlainCharacter(cp);
    }
    // Pads a short name and cuts the one character too many that a two-letter replacement can add
    // at the end, so the result is NameSize bytes long.
    plain.resize(NameSize, NamePad);
    return {plain.begin(), plain.end()};
}

Ac7Image BuildAc7Image(const Ac7RhythmPlan& plan) {
    Ac7Image image;
    const bool twelve = plan.Generation == Ac7Generation::Twelve;
    const std::uint8_t timeSignature = Ac7TimeSignatureByte(plan.TimeSigNum, plan.TimeSigDen);
    image.CommonAtoms = {{Atom::Name, Ac7NameBytes(plan.Name)},
                         {Atom::TimeSignature, {timeSignature}},
                         {Atom::Tempo, {plan.Tempo}}};
    if (twelve)
        image.CommonAtoms.insert(image.CommonAtoms.end(), TwelveCommonTail.begin(), TwelveCommonTail.end());
    const std::uint32_t barTicks = Ac7BarTicks(plan.TimeSigNum, plan.TimeSigDen);
    for (std::size_t e = 0; e < plan.Elements.size(); ++e) {
        const Ac7ElementPlan& element = plan.Elements[e];
        // The positions count from 0 and apply to the twelve-element generation alone.
        const bool editable = twelve && std::find(std::begin(HiddenElements), std::end(HiddenElements),
                                                  static_cast<int>(e)) != std::end(HiddenElements);
        std::vector<Ac7TrackPlan> tracks = element.Tracks;
        // Gives each part the plan leaves out an empty track, so that every part has at least one
        // in the element.
        for (int p = 0; p < Ac7Parts; ++p)
            if (std::none_of(tracks.begin(), tracks.end(),
                             [p](const Ac7TrackPlan& t) { return t.Part == p; }))
                tracks.push_back({p, 0, {}, {}});
        // Brings a part's tracks together, which the test for first below relies on. The sort is
        // stable, so the plan's first track of a part stays first and is the one that gets the
        // mixer record.
        std::stable_sort(tracks.begin(), tracks.end(),
                         [](const Ac7TrackPlan& a, const Ac7TrackPlan& b) { return a.Part < b.Part; });
        // Parallel lists: entry t of each describes the same track.
        std::vector<std::uint8_t> data, mixer, parts;
        for (std::size_t t = 0; t < tracks.size(); ++t) {
            const Ac7TrackPlan& track = tracks[t];
            const bool drum = IsAc7DrumPart(track.Part);
            auto& store = drum ? image.DrumTracks : image.OtherTracks;
            // The store's size before the push below is the index this track will have. Both
            // stores run on through all elements, each with its own numbering.
            Put16(data, IndexFlag | store.size());
            const bool first = t == 0 || tracks[t - 1].Part != track.Part;
            // A part's first track names its mixer record: with eight parts, part 2 of the second
            // element is 8 * 1 + 2 = 10. Its other tracks carry FurtherTrack instead.
            Put16(mixer,
                  first ? IndexFlag | (Ac7Parts * e + static_cast<std::size_t>(track.Part)) : FurtherTrack);
            parts.push_back(static_cast<std::uint8_t>(PartCodes[track.Part] | track.Flags));
            std::vector<std::uint8_t> bytes;
            // Only tracks of other parts begin with starter bytes; a drum track's Starter is not
            // used.
            if (!drum)
                bytes.assign(track.Starter.begin(), track.Starter.end());
            const auto events = EncodeAc7Events(track.Events, barTicks * element.Bars, editable);
            bytes.insert(bytes.end(), events.begin(), events.end());
            store.push_back(std::move(bytes));
        }
        Ac7Element record;
        record.Atoms = {{Atom::TimeSignature, {timeSignature}},
                        {Atom::Bars, {element.Bars}},
                        {Atom::TrackCount, {static_cast<std::uint8_t>(tracks.size())}},
                        {Atom::TrackData, data},
                        {Atom::TrackMixer, mixer},
                        {Atom::TrackParts, parts}};
        if (twelve)
            record.Atoms.insert(record.Atoms.end(), TwelveElementTail.begin(), TwelveElementTail.end());
        image.Elements.push_back(std::move(record));
        // The record numbers above hold only if every element brings exactly Ac7Parts records, in
        // the order of the parts.
        image.Mixer.insert(image.Mixer.end(), element.Mixer.begin(), element.Mixer.end());
    }
    return image;
}

} // namespace vorelin
