// vorelin-cli render: what play would play, on the player's own schedule, rendered by the built-in
// synthesizer into a WAV file, or written as a MIDI file.
#include "cli/CliSupport.h"
#include "cli/Commands.h"
#include "platform/FileIo.h"
#include "playback/MidiFileWriter.h"
#include "workspace/TextFormat.h"

#ifdef VORELIN_WITH_FLUIDSYNTH
#include "midi/FluidSynthOutput.h"
#include "midi/FluidSynthRender.h"
#endif

#include <filesystem>
#include <new>
#include <system_error>

namespace vorelin::cli {

namespace {

constexpr const char* CommandName = "render";

void WriteMidiFile(const RenderCommandOptions& options, const PlayableStream& built, std::ostream& out) {
    const std::vector<std::uint8_t> file =
        StreamToMidiFile(built.Stream, built.Ppqn, built.Bpm, options.Passes);
    WriteFileAtomically(options.Output, file);
    out << "output: " << options.Output << " (" << file.size() << " bytes)\n";
}

#ifdef VORELIN_WITH_FLUIDSYNTH
void WriteWav(const RenderCommandOptions& options, const PlayableStream& built, std::ostream& out) {
    RenderOptions render;
    render.SoundFonts =
        options.SoundFont.empty() ? DefaultSoundFonts() : std::vector<std::string>{options.SoundFont};
    std::int64_t endMs = 0;
    const std::vector<TimedMessage> schedule =
        PlaySchedule(built.Stream, built.Ppqn, built.Bpm, options.Passes, &endMs);
    const double seconds = RenderMessagesToWav(schedule, endMs, render, options.Output);
    out << "output: " << options.Output << Format(" (%.2f s)\n", seconds);
}
#endif

} // namespace

int RunRender(const RenderCommandOptions& options, std::ostream& out, std::ostream& err) {
#ifndef VORELIN_WITH_FLUIDSYNTH
    // Whatever the file holds, there is nothing to render it with.
    if (options.Kind == RenderKind::Wav) {
        ReportFileError(err, options.Output, "this build has no synthesizer: render to a .mid file instead");
        return ExitFailed;
    }
#endif
    LoadedFile loaded;
    const int status = LoadSelection(CommandName, options.Given, options.Chosen, loaded, err);
    if (status != ExitOk)
        return status;
    std::error_code ignored;
    if (!options.Force && std::filesystem::exists(options.Output, ignored)) {
        ReportFileError(err, options.Output, "exists already (use --force to replace it)");
        return ExitFailed;
    }
    for (const auto& message : loaded.Log.Messages)
        out << "message: " << OneLine(message) << '\n';
    Workspace& ws = *loaded.Ws;
    SelectInWindow(ws, loaded.Chosen);
    const PlayableStream built = BuildSelectionStream(loaded, loaded.Chosen);
    try {
        if (options.Kind == RenderKind::MidiFile)
            WriteMidiFile(options, built, out);
#ifdef VORELIN_WITH_FLUIDSYNTH
        else
            WriteWav(options, built, out);
#endif
        return ExitOk;
    } catch (const FileError& error) {
        ReportFileError(err, error.Path(), error.Reason());
    } catch (const std::bad_alloc&) {
        ReportFileError(err, options.Output, "not enough memory to render it");
    }
    return ExitFailed;
}

} // namespace vorelin::cli
