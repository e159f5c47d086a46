#include "playback/Audition.h"

#include "convert/Ac7Tones.h"
#include "playback/Player.h"
#include "workspace/ChannelListing.h"
#include "workspace/ConversionLog.h"
#include "workspace/MidiBytes.h"
#include "workspace/NameTables.h"
#include "workspace/TextFormat.h"
#include "workspace/Texts.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vorelin {

namespace {

constexpr int FirstPartChannel = 9; // "DRUMS" on MIDI channel 10, counted from 1
// A style part with this destination plays its notes on the drum channel.
constexpr std::uint8_t SecondRhythmDestination = 8;
constexpr std::uint8_t DrumChannel = 9;
// A volume of 0 would make the audition silent.
constexpr std::uint8_t AuditionVolume = 100;
constexpr std::size_t SetupRecords = 5;

std::uint8_t PartChannel(int p) {
    return static_cast<std::uint8_t>(FirstPartChannel + p);
}

// The players take the tempo's low 16 bits.
std::uint16_t PlayBpm(const Workspace& ws) {
    return static_cast<std::uint16_t>(ws.TempoBpm);
}

// The volume stays raised in the record, so the CKF file and the settings editor get it too.
void RaiseSilentVolume(PartSetting& setting) {
    if (setting.Volume == 0)
        setting.Volume = AuditionVolume;
}

// Program, volume, pan, reverb and chorus of one part on MIDI channel 0 to 15, all at time 0.
std::array<TimedEvent, SetupRecords> SetupBlock(const PartSetting& setting, int channel) {
    const std::uint8_t controller = OnChannel(Status::Controller, channel);
    return {{{0, OnChannel(Status::ProgramChange, channel), setting.Tone, 0, 0},
             {0, controller, Cc::Volume, setting.Volume, 0},
             {0, controller, Cc::Pan, setting.Pane, 0},
             {0, controller, Cc::Reverb, setting.Reverb, 0},
             {0, controller, Cc::Chorus, setting.Chorus, 0}}};
}

void AppendSetup(MemoryStream& stream, PartSetting& setting, int channel) {
    RaiseSilentVolume(setting);
    for (const TimedEvent& event : SetupBlock(setting, channel))
        WriteTimedEvent(stream, event);
}

// A pattern event as the player takes it; extensions and end events become its rests.
TimedEvent AsPlayed(const PatternEvent& event, int channel) {
    const std::uint8_t kind = event.Value > 0 ? Status::NoteOn : Status::NoteOff;
    return {event.Delta, OnChannel(kind, channel), event.Key, event.Value, 0};
}

// The notes of a style channel with their times turned into delays, the first one at once, moved
// to channel. A time before the previous one (only a damaged file gives that) waits nothing
// instead of a delay wrapped around to weeks.
void AppendChannelNotes(MemoryStream& play, MemoryStream& source, int channel) {
    source.Seek(0);
    TimedEvent event;
    bool first = true;
    std::uint32_t previous = 0;
    while (ReadTimedEvent(source, event)) {
        if (event.Status > Status::LastNote)
            continue;
        const std::uint32_t time = event.Time;
        event.Time = first || time < previous ? 0 : time - previous;
        event.Status = OnChannel(event.Status, channel);
        event.Reserved = 0;
        WriteTimedEvent(play, event);
        first = false;
        previous = time;
    }
}

// Adds part p's setup block at time 0 and its notes at their times; rests only move the time on.
// Every note is taken, however many the parts hold together: the list grows, so a dense section
// neither overruns it nor loses its last notes.
void AddPart(std::vector<SectionEntry>& list, Workspace& ws, int j, int p) {
    const int channel = PartChannel(p);
    RaiseSilentVolume(ws.PatternSettings[j][p]);
    for (const TimedEvent& event : SetupBlock(ws.PatternSettings[j][p], channel))
        list.push_back({0, event.Status, event.Data1, event.Data2});
    if (!ws.PatternStreams[j][p])
        return;
    std::uint32_t time = 0;
    ForEachPatternEvent(ws.PatternStreams[j][p]->Bytes(), [&](const PatternEvent& event) {
        if (IsRestCode(event.Key)) {
            time += static_cast<std::uint32_t>(RestTicks(event.Delta, event.Value));
            return;
        }
        time += event.Delta;
        const TimedEvent played = AsPlayed(event, channel);
        list.push_back({time, played.Status, played.Data1, played.Data2});
    });
}

std::string SectionLogLine(const Workspace& ws, const SectionEntry& entry) {
    const std::string position = PositionText(entry.Time, ws.CkfTicksPerBar, CkfTicksPerQuarter);
    return Format(Texts::SectionLogFormat, position.c_str(), entry.Time, entry.Status,
                  NoteNames[entry.Data1 % PitchClasses], entry.Data1 / PitchClasses, entry.Data2);
}

void LogSection(Workspace& ws, const std::vector<SectionEntry>& list) {
    for (const SectionEntry& entry : list) {
        AppendConversionLogLine(ws, Texts::SectionLogSeparator);
        AppendConversionLogLine(ws, SectionLogLine(ws, entry));
    }
}

// The sorted list as delays: the first entry at its own time, every later one after the one before.
MemoryStream SectionStream(const std::vector<SectionEntry>& list) {
    MemoryStream stream;
    std::uint32_t previous = 0;
    for (const SectionEntry& entry : list) {
        WriteTimedEvent(stream, {entry.Time - previous, entry.Status, entry.Data1, entry.Data2, 0});
        previous = entry.Time;
    }
    return stream;
}

// An erased part was placed from nothing: the save's checks no longer count it or name its source.
void EraseCell(Workspace& ws, int column, int row) {
    ws.GridCells[column][row].clear();
    if (column < 1 || row < 1)
        return;
    if (ws.PatternStreams[column - 1][row - 1])
        ws.PatternStreams[column - 1][row - 1]->Clear();
    ws.PatternSources[column - 1][row - 1] = PatternSource{};
}

// Whether auditioning CKF section j's parts (all of them, or only part p) raises a volume that
// the settings editor shows.
bool RaisesPatternVolume(const Workspace& ws, int j, int p) {
    for (int part = 0; part < CkfParts; ++part)
        if ((p < 0 || part == p) && ws.PatternSettings[j][part].Volume == 0)
            return true;
    return false;
}

void Play(Workspace& ws, UiServices& ui, MidiOutput& midi, Clock& clock, PlayableStream& play) {
    midi.OverrideTone(play.SynthTone);
    PlayStream(ws, ui, midi, clock, play.Stream, play.Ppqn, play.Bpm);
    midi.OverrideTone({});
}

std::uint8_t NotesChannel(const ttrack& part) {
    return part.DestChannel == SecondRhythmDestination ? DrumChannel : part.DestChannel;
}

// The tone StandInTone gives the channel in section s, on the channel its notes play on; the
// destinations 8 and 9 are the style's drums.
ToneOverride SynthToneOf(const Workspace& ws, int s, int c) {
    const ttrack& part = ws.StyleParts[s][c];
    const std::uint8_t notes = NotesChannel(part);
    const int ac7Part = notes == DrumChannel ? Ac7DrumPart : Ac7BassPart;
    const std::optional<PartTone> standIn = StandInTone(StyleTones(ws).Sections[s][c], part, ac7Part);
    return standIn ? ToneOverride{notes, standIn->Program} : ToneOverride{};
}

} // namespace

// The entry at the position is held aside while the later ones are scanned, which exchanges
// exactly the same entries as exchanging in place.
void ExchangeSort(std::vector<SectionEntry>& list) {
    const std::size_t count = list.size();
    for (std::size_t i = 0; i + 1 < count; ++i) {
        SectionEntry held = list[i];
        for (std::size_t k = i + 1; k < count; ++k)
            if (held.Time > list[k].Time)
                std::swap(held, list[k]);
        list[i] = held;
    }
}

std::vector<SectionEntry> SectionEntries(Workspace& ws, int j) {
    std::vector<SectionEntry> list;
    if (!IsCkfSection(j))
        return list;
    for (int p = 0; p < CkfParts; ++p)
        AddPart(list, ws, j, p);
    return list;
}

MemoryStream StyleChannelStream(Workspace& ws, int s, int c) {
    MemoryStream stream;
    if (!IsStyleSection(s) || !IsChannel(c) || !ws.ChannelStreams[s][c])
        return stream;
    const ttrack& part = ws.StyleParts[s][c];
    if (part.PartName == Texts::EmptyPartName)
        return stream;
    AppendSetup(stream, ws.ChannelSettings[s][c], c);
    AppendChannelNotes(stream, *ws.ChannelStreams[s][c], NotesChannel(part));
    return stream;
}

MemoryStream PatternPartStream(Workspace& ws, int j, int p) {
    MemoryStream stream;
    if (!IsCkfSection(j) || !IsCkfPart(p) || !ws.PatternStreams[j][p])
        return stream;
    const int channel = PartChannel(p);
    AppendSetup(stream, ws.PatternSettings[j][p], channel);
    ForEachPatternEvent(ws.PatternStreams[j][p]->Bytes(), [&](const PatternEvent& event) {
        WriteTimedEvent(stream, AsPlayed(event, channel));
    });
    return stream;
}

MemoryStream PatternSectionStream(Workspace& ws, int j) {
    if (!IsCkfSection(j))
        return {};
    std::vector<SectionEntry> list = SectionEntries(ws, j);
    ClearConversionLog(ws);
    ExchangeSort(list);
    LogSection(ws, list);
    return SectionStream(list);
}

PlayableStream StyleChannelPlay(Workspace& ws, int s, int c) {
    PlayableStream play{StyleChannelStream(ws, s, c), ws.Ppqn, PlayBpm(ws), {}};
    if (play.Stream.Size() > 0)
        play.SynthTone = SynthToneOf(ws, s, c);
    return play;
}

PlayableStream CkfPartPlay(Workspace& ws, int j, int p) {
    return {PatternPartStream(ws, j, p), CkfTicksPerQuarter, PlayBpm(ws), {}};
}

PlayableStream CkfSectionPlay(Workspace& ws, int j) {
    return {PatternSectionStream(ws, j), CkfTicksPerQuarter, PlayBpm(ws), {}};
}

void PlayStyleChannel(Workspace& ws, UiServices& ui, MidiOutput& midi, Clock& clock) {
    if (!ws.HasStreams() || ws.SectionLineIndex >= MaxStyleSections)
        return;
    PlayableStream play = StyleChannelPlay(ws, SectionOfLine(ws.SectionLineIndex), ws.ChannelLineIndex);
    if (play.Stream.Size() > 0)
        Play(ws, ui, midi, clock, play);
}

void PlayCkfPart(Workspace& ws, UiServices& ui, MidiOutput& midi, Clock& clock, int x, int y) {
    const int j = x - 1;
    const int p = y - 1;
    if (!ws.HasStreams() || !IsCkfSection(j) || !IsCkfPart(p))
        return;
    const bool raises = RaisesPatternVolume(ws, j, p);
    PlayableStream play = CkfPartPlay(ws, j, p);
    // The play runs inside this command: what it changed is shown before it.
    if (raises)
        ui.ViewChanged(View::PatternSettings);
    Play(ws, ui, midi, clock, play);
}

void PlayCkfSection(Workspace& ws, UiServices& ui, MidiOutput& midi, Clock& clock, int j) {
    if (!ws.HasStreams() || !IsCkfSection(j))
        return;
    const bool raises = RaisesPatternVolume(ws, j, -1);
    PlayableStream play = CkfSectionPlay(ws, j);
    ui.ViewChanged(View::ConversionLog);
    if (raises)
        ui.ViewChanged(View::PatternSettings);
    Play(ws, ui, midi, clock, play);
}

void PressGridCell(Workspace& ws, UiServices& ui, MidiOutput& midi, Clock& clock, MouseButton button,
                   int column, int row) {
    if (!ws.HasStreams() || column < 0 || column > CkfSections || row < 0 || row > CkfParts)
        return;
    if (button == MouseButton::Left) {
        if (column >= 1 && row >= 1)
            PlayCkfPart(ws, ui, midi, clock, column, row);
        else if (column >= 1)
            PlayCkfSection(ws, ui, midi, clock, column - 1);
    } else if (button == MouseButton::Right) {
        EraseCell(ws, column, row);
    }
}

} // namespace vorelin
