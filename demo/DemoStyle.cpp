#include "demo/DemoStyle.h"

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace vorelin::demo {

namespace {

constexpr std::uint16_t TicksPerQuarter = 480;
constexpr std::uint8_t BeatsPerBar = 4;
constexpr std::uint8_t QuarterNotePower = 2; // the time signature's denominator 4 is 2 to this power
constexpr std::uint32_t TicksPerBar = BeatsPerBar * TicksPerQuarter;
constexpr std::uint32_t Eighth = TicksPerQuarter / 2;
constexpr std::uint32_t Sixteenth = TicksPerQuarter / 4;
constexpr std::uint32_t MicrosecondsPerQuarter = 500000; // 120 beats per minute

constexpr std::uint8_t TrackNameMeta = 0x03;
constexpr std::uint8_t BankSelect = 0, VolumeController = 7, PanController = 10, ReverbController = 91,
                       ChorusController = 93;
constexpr std::uint8_t CentrePan = 64;
constexpr std::uint8_t ReleaseVelocity = 64;
constexpr std::uint8_t MaxVelocity = 127;

constexpr std::uint8_t DrumChannel = 9, BassChannel = 10, Chord1Channel = 11, Chord2Channel = 12;
constexpr std::uint8_t StandardKit = 0, FingerBass = 33, ElectricPiano = 4, StringEnsemble = 48;
constexpr std::uint8_t Kick = 36, Snare = 38, ClosedHiHat = 42;
constexpr std::uint8_t BassRoot = 36, BassFifth = 43;          // C2 and G2
constexpr std::array<std::uint8_t, 3> PianoTriad{60, 64, 67};  // C major, close position
constexpr std::array<std::uint8_t, 3> StringChord{48, 55, 64}; // C major, open position
constexpr std::uint8_t OffBeatSoftening = 16;        // hi-hat strokes between the beats are played softer
constexpr std::uint8_t PadSoftening = 20;            // the strings sit behind the piano
constexpr std::uint8_t RollSwell = 24, RollStep = 2; // a roll starts this much softer and grows per stroke

struct ChannelSetUp {
    std::uint8_t Channel, Program, Volume, Pan, Reverb, Chorus;
};

constexpr std::array<ChannelSetUp, 4> SetUps{{
    {DrumChannel, StandardKit, 100, CentrePan, 40, 0},
    {BassChannel, FingerBass, 100, CentrePan, 20, 0},
    {Chord1Channel, ElectricPiano, 90, 48, 40, 30},
    {Chord2Channel, StringEnsemble, 80, 80, 60, 30},
}};

constexpr std::uint32_t NoRoll = BeatsPerBar; // a roll from the beat after the bar never starts

struct SectionPlan {
    const char* Name;
    std::uint32_t Bars;
    std::uint32_t HiHatStep;    // eighths for the A variation, sixteenths for the busier B one
    std::uint32_t Pulse;        // step of the bass notes and of the piano chords
    std::uint32_t RollFromBeat; // beat of the last bar from which the snare rolls in sixteenths
    std::uint8_t Velocity;
    bool ClosesOnChord; // the last bar is one long chord
};

constexpr std::array<SectionPlan, 7> Sections{{
    {"Intro A", 2, Eighth, TicksPerQuarter, 3, 84, false},
    {"Main A", 4, Eighth, TicksPerQuarter, NoRoll, 96, false},
    {"Main B", 4, Sixteenth, Eighth, NoRoll, 108, false},
    {"Fill In AA", 1, Eighth, TicksPerQuarter, 2, 100, false},
    {"Fill In BB", 1, Sixteenth, Eighth, 1, 108, false},
    {"Fill In BA", 1, Sixteenth, TicksPerQuarter, 0, 104, false},
    {"Ending A", 2, Eighth, TicksPerQuarter, NoRoll, 96, true},
}};

// At one tick, releases come first (a note that ends on its section's last tick stays in its
// section, and a key released and struck again is not cut short), then markers, then the rest.
enum class Rank { Release, Marker, Sound, End };

// The track's events with absolute ticks, written in time order with the deltas between them.
class TrackEvents {
public:
    using Writer = std::function<void(StyleBuilder&, std::uint32_t delta)>;

    void Add(std::uint32_t tick, Rank rank, Writer write) {
        m_events.push_back({tick, rank, std::move(write)});
    }

    void Note(std::uint32_t tick, std::uint8_t channel, std::uint8_t key, std::uint8_t velocity,
              std::uint32_t length) {
        Add(tick, Rank::Sound,
            [=](StyleBuilder& b, std::uint32_t delta) { b.NoteOn(delta, channel, key, velocity); });
        // Bass and strings end their notes with a zero-velocity note-on, the others with a
        // note-off, so that the file holds both forms.
        const bool zeroVelocity = channel == BassChannel || channel == Chord2Channel;
        Add(tick + length, Rank::Release, [=](StyleBuilder& b, std::uint32_t delta) {
            if (zeroVelocity)
                b.NoteOn(delta, channel, key, 0);
            else
                b.NoteOff(delta, channel, key, ReleaseVelocity);
        });
    }

    void WriteTo(StyleBuilder& builder) {
        std::stable_sort(m_events.begin(), m_events.end(), [](const Timed& a, const Timed& b) {
            return a.Tick != b.Tick ? a.Tick < b.Tick : a.Order < b.Order;
        });
        std::uint32_t previous = 0;
        for (const Timed& event : m_events) {
            event.Write(builder, event.Tick - previous);
            previous = event.Tick;
        }
    }

private:
    struct Timed {
        std::uint32_t Tick;
        Rank Order;
        Writer Write;
    };
    std::vector<Timed> m_events;
};

std::uint8_t Softer(std::uint8_t velocity, std::uint8_t amount) {
    return static_cast<std::uint8_t>(velocity - amount);
}

// A roll starts softer than the section and swells stroke by stroke, within the MIDI range.
std::uint8_t RollVelocity(const SectionPlan& plan, std::uint32_t stroke) {
    const std::uint32_t velocity = plan.Velocity - RollSwell + stroke * RollStep;
    return static_cast<std::uint8_t>(std::min<std::uint32_t>(velocity, MaxVelocity));
}

void AddDrumBar(TrackEvents& events, std::uint32_t barStart, const SectionPlan& plan, bool lastBar) {
    if (lastBar && plan.ClosesOnChord) {
        events.Note(barStart, DrumChannel, Kick, plan.Velocity, Sixteenth);
        events.Note(barStart, DrumChannel, ClosedHiHat, plan.Velocity, Sixteenth);
        return;
    }
    const std::uint32_t rollStart = lastBar ? plan.RollFromBeat * TicksPerQuarter : TicksPerBar;
    for (std::uint32_t at = 0; at < rollStart; at += plan.HiHatStep) {
        const bool onBeat = at % TicksPerQuarter == 0;
        events.Note(barStart + at, DrumChannel, ClosedHiHat,
                    onBeat ? plan.Velocity : Softer(plan.Velocity, OffBeatSoftening), Sixteenth);
    }
    for (std::uint32_t beat = 0; beat < BeatsPerBar && beat * TicksPerQuarter < rollStart; ++beat)
        events.Note(barStart + beat * TicksPerQuarter, DrumChannel, beat % 2 == 0 ? Kick : Snare,
                    plan.Velocity, Sixteenth);
    std::uint32_t stroke = 0;
    for (std::uint32_t at = rollStart; at < TicksPerBar; at += Sixteenth, ++stroke)
        events.Note(barStart + at, DrumChannel, Snare, RollVelocity(plan, stroke), Sixteenth);
}

void AddBassBar(TrackEvents& events, std::uint32_t barStart, const SectionPlan& plan, bool lastBar) {
    if (lastBar && plan.ClosesOnChord) {
        events.Note(barStart, BassChannel, BassRoot, plan.Velocity, TicksPerBar);
        return;
    }
    // Root on the first and third beats, fifth on the second and fourth.
    for (std::uint32_t at = 0; at < TicksPerBar; at += plan.Pulse)
        events.Note(barStart + at, BassChannel, (at / TicksPerQuarter) % 2 == 0 ? BassRoot : BassFifth,
                    plan.Velocity, plan.Pulse);
}

void AddChordBar(TrackEvents& events, std::uint32_t barStart, const SectionPlan& plan, bool lastBar) {
    const bool closing = lastBar && plan.ClosesOnChord;
    const std::uint32_t step = closing ? TicksPerBar : plan.Pulse;
    const std::uint32_t length = closing ? TicksPerBar : plan.Pulse / 2;
    for (std::uint32_t at = 0; at < TicksPerBar; at += step)
        for (std::uint8_t key : PianoTriad)
            events.Note(barStart + at, Chord1Channel, key, plan.Velocity, length);
    for (std::uint8_t key : StringChord)
        events.Note(barStart, Chord2Channel, key, Softer(plan.Velocity, PadSoftening), TicksPerBar);
}

void AddSection(TrackEvents& events, std::uint32_t start, const SectionPlan& plan) {
    events.Add(start, Rank::Marker, [name = std::string(plan.Name)](StyleBuilder& b, std::uint32_t delta) {
        b.Marker(delta, name);
    });
    for (std::uint32_t bar = 0; bar < plan.Bars; ++bar) {
        const bool lastBar = bar + 1 == plan.Bars;
        const std::uint32_t barStart = start + bar * TicksPerBar;
        AddDrumBar(events, barStart, plan, lastBar);
        AddBassBar(events, barStart, plan, lastBar);
        AddChordBar(events, barStart, plan, lastBar);
    }
}

// Everything ahead of the sections, all at tick 0.
void WriteSetUp(StyleBuilder& builder) {
    builder.Text(0, TrackNameMeta, "VORELIN Demo")
        .TimeSignature(0, BeatsPerBar, QuarterNotePower)
        .Tempo(0, MicrosecondsPerQuarter);
    for (const ChannelSetUp& setUp : SetUps)
        builder.Controller(0, setUp.Channel, BankSelect, 0)
            .Program(0, setUp.Channel, setUp.Program)
            .Controller(0, setUp.Channel, VolumeController, setUp.Volume)
            .Controller(0, setUp.Channel, PanController, setUp.Pan)
            .Controller(0, setUp.Channel, ReverbController, setUp.Reverb)
            .Controller(0, setUp.Channel, ChorusController, setUp.Chorus);
    // Styles open with two markers of their own before the named sections; here they make
    // sections 1 and 2 empty, so the named sections start at section 3.
    builder.Marker(0, "SFF1").Marker(0, "SInt");
}

std::string SectionListText() {
    std::string text;
    for (const SectionPlan& plan : Sections)
        text += (text.empty() ? "" : ",") + std::string(plan.Name);
    return text;
}

std::vector<CasmChunk> PartTables() {
    constexpr std::uint8_t DrumsDestination = 9, BassDestination = 10, Chord1Destination = 11,
                           Chord2Destination = 12;
    constexpr std::uint8_t RootC = 0, Major = 0;
    constexpr std::uint8_t CnttFlags = 0x00;
    // One part table of the newer kind among the older ones, and two short chunks that are no
    // part tables at all, so that a reader has to tell them apart by their ids.
    return {Ctab(DrumChannel, "Drums", DrumsDestination),
            Ctab(BassChannel, "Bass", BassDestination, RootC, Major),
            Ctb2(Chord1Channel, "Chord1", Chord1Destination, RootC, Major),
            Ctab(Chord2Channel, "Chord2", Chord2Destination, RootC, Major),
            {"Cntt", {DrumChannel, CnttFlags}},
            {"Cntt", {BassChannel, CnttFlags}}};
}

} // namespace

Bytes DemoStyle() {
    StyleBuilder builder(TicksPerQuarter);
    WriteSetUp(builder);
    TrackEvents events;
    std::uint32_t start = 0;
    for (const SectionPlan& plan : Sections) {
        AddSection(events, start, plan);
        start += plan.Bars * TicksPerBar;
    }
    events.Add(start, Rank::End, [](StyleBuilder& b, std::uint32_t delta) { b.EndOfTrack(delta); });
    events.WriteTo(builder);
    builder.Group(SectionListText(), PartTables());
    return builder.Build();
}

} // namespace vorelin::demo
