#include "playback/Player.h"

#include "workspace/MidiBytes.h"
#include "workspace/Texts.h"

#include <algorithm>
#include <string>

namespace vorelin {

namespace {

// Lets the last notes ring before they are turned off.
constexpr std::int64_t ClosingPauseMs = 500;
constexpr std::uint64_t MsPerMinute = 60000;
// A wait naps until its last millisecond and spins through that one, so a message leaves on
// time although a nap may end late; the naps are short enough for Stop to act at once.
constexpr std::int64_t SpinMs = 1;
constexpr std::int64_t MaxNapMs = 5;

class Player {
public:
    Player(Workspace& ws, UiServices& ui, MidiOutput& midi, Clock& clock, MemoryStream& stream,
           std::uint16_t ppqn, std::uint16_t bpm)
        : m_ws(ws), m_ui(ui), m_midi(midi), m_clock(clock), m_stream(stream), m_ppqn(ppqn), m_bpm(bpm) {}

    void Play();

private:
    enum class PassEnd { Done, SendFailed, Superseded };

    PassEnd Pass();
    // Whether another pass can follow this one: a stream whose waits add up to 0 ms would repeat
    // at full speed, flooding the port and growing the play log without end.
    bool Repeats() const { return m_ws.Repeat && m_passMs > 0; }
    // Handles the window's messages at least once and until ms have passed or a stop is asked
    // for; false when a second play has taken the output meanwhile.
    bool Wait(std::int64_t ms);
    // Handles are never given twice, so another handle in the workspace means another play has
    // closed this one's output.
    bool Superseded() const { return m_ws.MidiOutHandle != m_handle; }
    void CountLine();

    Workspace& m_ws;
    UiServices& m_ui;
    MidiOutput& m_midi;
    Clock& m_clock;
    MemoryStream& m_stream;
    const std::uint16_t m_ppqn;
    const std::uint16_t m_bpm;
    MidiHandle m_handle = NoMidiHandle;
    std::uint64_t m_notes = 0; // over every pass of the play
    std::int64_t m_passMs = 0; // what the waits of the stream's records add up to
};

void Player::Play() {
    // A play that failed to send left its port open.
    m_midi.Close(m_ws.MidiOutHandle);
    m_ws.StopRequested = false;
    if (!m_midi.Open(m_ws.OutputDevice, m_ws.MidiOutHandle)) {
        m_ui.ShowFailure(Texts::ErrorOpening, m_midi.OpenFailure());
        return;
    }
    m_handle = m_ws.MidiOutHandle;
    m_passMs = PassMs(m_stream, m_ppqn, m_bpm);
    do {
        if (Pass() != PassEnd::Done)
            return;
        CountLine();
    } while (Repeats());
    m_clock.Sleep(ClosingPauseMs);
    m_midi.Reset(m_handle);
    m_midi.Close(m_handle);
}

Player::PassEnd Player::Pass() {
    m_stream.Seek(0);
    TimedEvent event;
    while (ReadTimedEvent(m_stream, event)) {
        if (IsNoteOn(event.Status))
            ++m_notes;
        if (!Wait(WaitMs(DelayTicks(event), m_ppqn, m_bpm)))
            return PassEnd::Superseded;
        if (!IsRest(event) &&
            !m_midi.SendShortMessage(m_handle, ShortMessage(event.Status, event.Data1, event.Data2))) {
            m_ui.ShowMessage(Texts::ErrorPlaying);
            return PassEnd::SendFailed;
        }
        if (m_ws.StopRequested)
            break;
    }
    return PassEnd::Done;
}

bool Player::Wait(std::int64_t ms) {
    const std::int64_t start = m_clock.NowMs();
    for (;;) {
        m_ui.ProcessMessages();
        if (Superseded())
            return false;
        const std::int64_t left = ms - (m_clock.NowMs() - start);
        if (m_ws.StopRequested || left <= 0)
            return true;
        if (left > SpinMs)
            m_clock.Nap(std::min(left - SpinMs, MaxNapMs));
    }
}

// The play goes on after the line, so the host is told at once.
void Player::CountLine() {
    m_ws.PlayLog.push_back(std::to_string(m_notes) + " notes");
    m_ui.ViewChanged(View::PlayLog);
}

} // namespace

bool IsRest(const TimedEvent& event) {
    return IsRestCode(event.Data1);
}

std::uint64_t DelayTicks(const TimedEvent& event) {
    return IsRest(event) ? RestTicks(event.Time, event.Data2) : event.Time;
}

// ticks x 60000 / (ppqn x bpm) to the nearest whole millisecond, halves to the even one. Exact in
// 64 bits: the dividend stays below 2^48. Without a tempo (no tempo event in the style) it plays at
// the default tempo of MIDI files; without a resolution there is no length to wait, so the wait is 0.
std::int64_t WaitMs(std::uint64_t ticks, std::uint16_t ppqn, std::uint16_t bpm) {
    const std::uint64_t divisor = std::uint64_t{ppqn} * PlayedBpm(bpm);
    if (divisor == 0)
        return 0;
    const std::uint64_t dividend = ticks * MsPerMinute;
    std::uint64_t ms = dividend / divisor;
    const std::uint64_t twiceRemainder = 2 * (dividend % divisor);
    if (twiceRemainder > divisor || (twiceRemainder == divisor && ms % 2 == 1))
        ++ms;
    return static_cast<std::int64_t>(ms);
}

std::int64_t PassMs(const MemoryStream& stream, std::uint16_t ppqn, std::uint16_t bpm) {
    TimedEvent event;
    std::int64_t total = 0;
    for (std::size_t offset = 0; ReadTimedEventAt(stream, offset, event); offset += TimedEventSize)
        total += WaitMs(DelayTicks(event), ppqn, bpm);
    return total;
}

int PlayedPasses(const MemoryStream& stream, std::uint16_t ppqn, std::uint16_t bpm, int passes) {
    return passes > 1 && PassMs(stream, ppqn, bpm) == 0 ? 1 : passes;
}

void PlayStream(Workspace& ws, UiServices& ui, MidiOutput& midi, Clock& clock, MemoryStream& stream,
                std::uint16_t ppqn, std::uint16_t bpm) {
    Player(ws, ui, midi, clock, stream, ppqn, bpm).Play();
}

void RequestStop(Workspace& ws) {
    ws.StopRequested = true;
}

void StopPlaying(Workspace& ws) {
    ws.Repeat = false;
    RequestStop(ws);
}

} // namespace vorelin
