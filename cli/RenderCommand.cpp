// vorelin-cli render: what play would play, on the player's own schedule, rendered by the built-in
// synthesizer into a WAV file, or written as a MIDI file. The render's size is counted first and
// one too large is refused; a WAV file is written as it is rendered.
#include "cli/CliSupport.h"
#include "cli/Commands.h"
#include "cli/Interrupts.h"
#include "cli/Output.h"
#include "cli/System.h"
#include "platform/FileIo.h"
#include "playback/MidiFileWriter.h"
#include "workspace/TextFormat.h"

#ifdef VORELIN_WITH_FLUIDSYNTH
#include "midi/AudioPlugins.h"
#endif

#include <cmath>
#include <exception>
#include <new>
#include <stdexcept>
#include <string>

namespace vorelin::cli {

namespace {

constexpr const char* CommandName = "render";

// The file's contents, written into the save; the size that out shows.
std::string WriteMidiFile(const RenderCommandOptions& options, const PlayableStream& built,
                          AtomicFileWriter& file) {
    const std::vector<std::uint8_t> bytes =
        StreamToMidiFile(built.Stream, built.Ppqn, built.Bpm, options.Passes);
    file.Write(bytes);
    return " (" + std::to_string(bytes.size()) + " bytes)";
}

#ifdef VORELIN_WITH_FLUIDSYNTH
// The synthesizer's plugin, or FileError when it cannot be loaded.
const SynthPlugin& Synth(const RenderCommandOptions& options) {
    std::string unavailable;
    const SynthPlugin* synth = LoadSynthPlugin(unavailable);
    if (synth == nullptr)
        throw FileError(options.Output, unavailable + " (render to a .mid file instead)");
    return *synth;
}

std::string WriteWav(const SynthPlugin& synth, const RenderCommandOptions& options, PlayableStream& built,
                     std::int64_t endMs, AtomicFileWriter& file, std::ostream& out) {
    RenderOptions render; // no sound font named: the synthesizer's own choice, else that one alone
    if (!options.SoundFont.empty())
        render.SoundFonts = {options.SoundFont};
    render.Stop = &InterruptSignal;
    render.GainDb = options.GainDb;
    if (options.Normalize) {
        ScheduleReader first(built.Stream, built.Ppqn, built.Bpm, options.Passes);
        TonedMessages toned(first, built.SynthTone);
        render.GainDb = synth.NormalizingGainDb(toned, endMs, render, options.Output);
    }
    ScheduleReader schedule(std::move(built.Stream), built.Ppqn, built.Bpm, options.Passes);
    TonedMessages toned(schedule, built.SynthTone);
    const RenderedWav wav = synth.RenderToWav(toned, endMs, render, file);
    for (const std::string& warning : wav.SoundFont.Warnings())
        out << "warning: " << warning << '\n';
    return Format(" (%.2f s, ", wav.Seconds) +
           (std::isinf(wav.PeakDbfs) ? std::string("silent") : Format("peak %.1f dBFS", wav.PeakDbfs)) +
           (wav.Clipped ? ", clipped" : "") + ")";
}
#endif

int Interrupted(const RenderCommandOptions& options, std::ostream& err) {
    ReportFileError(err, options.Output, "the program was interrupted; nothing was written");
    return InterruptedStatus(InterruptSignal.load());
}

// Counts, writes and puts the file in place; the exit status.
int Render(const RenderCommandOptions& options, PlayableStream& built, std::ostream& out, std::ostream& err) {
    const bool midiFile = options.Kind == RenderKind::MidiFile;
    const ScheduleSize size = CountSchedule(built.Stream, built.Ppqn, built.Bpm, options.Passes);
    if (const std::string refusal = RenderRefusal(size, midiFile); !refusal.empty()) {
        ReportFileError(err, options.Output, refusal + "; nothing was written");
        return ExitFailed;
    }
#ifdef VORELIN_WITH_FLUIDSYNTH
    // Before the file is made, so that a missing synthesizer leaves nothing behind.
    const SynthPlugin* synth = midiFile ? nullptr : &Synth(options);
#endif
    AtomicFileWriter file(options.Output, ExistingFor(options.Force));
    std::string written;
    if (midiFile)
        written = WriteMidiFile(options, built, file);
#ifdef VORELIN_WITH_FLUIDSYNTH
    else
        written = WriteWav(*synth, options, built, size.EndMs, file, out);
#endif
    if (!CommitUnlessInterrupted(file))
        return Interrupted(options, err);
    out << "output: " << options.Output << written << '\n';
    return ExitOk;
}

} // namespace

int RunRender(const RenderCommandOptions& options, std::ostream& out, std::ostream& err) {
#ifndef VORELIN_WITH_FLUIDSYNTH
    // Whatever the file holds, there is nothing to render it with.
    if (options.Kind == RenderKind::Wav) {
        ReportFileError(err, options.Output, "this build has no synthesizer: render to a .mid file instead");
        return ExitFailed;
    }
#endif
    CatchInterrupts();
    LoadedFile loaded;
    const int status = LoadSelection(CommandName, options.Given, loaded, err);
    if (status != ExitOk)
        return status;
    for (const auto& message : loaded.Log.Messages)
        out << "message: " << TerminalLine(Utf8(message)) << '\n';
    try {
        Workspace& ws = *loaded.Ws;
        SelectInWindow(ws, loaded.Chosen);
        PlayableStream built = BuildSelectionStream(loaded, loaded.Chosen);
        return Render(options, built, out, err);
    } catch (const FileExistsError& error) {
        ReportFileError(err, error.Path(), ExistsAlreadyText());
    } catch (const FileError& error) {
        ReportFileError(err, error.Path(), error.Reason());
#ifdef VORELIN_WITH_FLUIDSYNTH
    } catch (const RenderStopped&) {
        return Interrupted(options, err);
#endif
    } catch (const std::bad_alloc&) {
        ReportFileError(err, options.Output, "not enough memory to render it");
    } catch (const std::exception& error) {
        ReportFileError(err, options.Output, error.what());
    }
    return ExitFailed;
}

} // namespace vorelin::cli
