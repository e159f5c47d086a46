// vorelin-cli's command line: one parser for the program and all its commands, so every
// command takes its options the same way, has --help and --version, and takes "--" before
// file names that begin with '-'.
#include "cli/Ac7Cli.h"
#include "cli/CliSupport.h"
#include "cli/Commands.h"
#include "cli/KeyboardCommandLine.h"
#include "cli/Output.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <exception>
#include <new>

namespace vorelin::cli {

namespace {

// The two texts are joined as adjacent literals, so VORELIN_VERSION has to be defined as a quoted
// string.
constexpr const char* VersionText = "vorelin-cli " VORELIN_VERSION;
constexpr unsigned MaxJobs = 1024;

// The statuses named here repeat the constants of cli/CliSupport.h in words; a change to either
// needs the other.
constexpr const char* ProgramFooter =
    "Texts are printed as UTF-8; --json prints one JSON object per file, each on a line of its own.\n"
    "Exit status: 0 when every file went well; 1 when any file could not be read, was not a style,\n"
    "could not be converted or written, ran out of memory or, for ckf-info, has a problem, when a\n"
    "render is too large, when a play could not open its port or send (\"ERROR OPENNING\",\n"
    "\"ERROR PLAYING\"), and when the output could not be written; 2 for a wrong command line, a\n"
    "selection the file does not have included; 130 for a play, conversion or render that Ctrl-C\n"
    "stopped (128 + the signal: 143 for SIGTERM, 129 for SIGHUP).\n"
    "Put -- before file names that begin with '-'.";
constexpr const char* ConvertFooter =
    "AC7: Intro, Main A..D with their fills and Ending become the elements (the longest intro and\n"
    "ending of at most 12 bars unless --element chooses); destination channels 9..16 become\n"
    "Percussion, Drum, Bass and Chord 1..5, the channel that plays on most chords taking each part\n"
    "and a major/minor pair its two tracks; notes go on their nearest tick, with expression, pitch\n"
    "bend, modulation and (12 elements) filter and envelope controls; a General MIDI program is kept\n"
    "and a style keyboard's own voice gets a General MIDI stand-in by what the part is; volumes are\n"
    "raised to the keyboards' level. What has no place is a warning: further sections, channels for\n"
    "chords AC7 cannot switch to, controls it has no event for, effect channels the keyboard will\n"
    "transpose. See docs/ac7.md.";
// AddSelectionCommand gives this to play, audition and render alike, so what it says has to hold
// for all three.
constexpr const char* SelectionFooter =
    "FILE is an AC7 file when its name ends in .ac7, --element is given or it begins with AC07; a CKF\n"
    "file when it begins with \"CASIO Music Lib\" or its name ends in .ckf; otherwise a style. In a\n"
    "style, --part and --section hear what \"Convert now!\" makes of it. Choose one of --channel S C\n"
    "(a style's section S, numbered from 1 as info lists them, and its channel C), --part J P (a CKF\n"
    "section and part) and --section J (all five parts of a CKF section); of an AC7 file, one of\n"
    "--element E (all its parts) and --part E P (an element and one part).";

// Help texts for the file arguments of AddCommand. They are only shown: no file is refused here
// for its ending.
struct FileKind {
    const char* TypeName;
    const char* Description;
};
constexpr FileKind Styles = {"STYLE.sty", "the style files to read"};
constexpr FileKind CkfFiles = {"FILE.ckf", "the CKF files to read"};
constexpr FileKind Ac7Files = {"FILE.ac7", "the AC7 files to read"};

// Every command: its files, --json, --version (--help comes with the parser).
CLI::App* AddCommand(CLI::App& app, const char* name, const char* description, FileKind kind,
                     std::vector<std::string>& files, bool& json) {
    // The parser keeps references to files and json and writes to them during parse, so the
    // options they belong to must live until then.
    CLI::App* command = app.add_subcommand(name, description);
    command->set_version_flag("--version", VersionText);
    // Being required, the list has at least one file in it when a command runs.
    command->add_option("files", files, kind.Description)->required()->type_name(kind.TypeName);
    command->add_flag("--json", json, "print one JSON object per file instead of text");
    return command;
}

// Binds each option to its field, then adds a callback for the rules that involve more than one
// option. An option that is not given leaves its field at the initial value.
void AddConvertOptions(CLI::App& convert, ConvertOptions& options) {
    CLI::Option* output =
        convert.add_option("-o,--output", options.Output, "write the CKF or AC7 file here (one input only)")
            ->type_name("OUT");
    CLI::Option* directory =
        convert
            .add_option("-d,--directory", options.Directory, "write the CKF or AC7 files into this folder")
            ->type_name("DIR");
    // Giving both -o and -d is refused by the parser itself, so the callback below need not check
    // for it.
    output->excludes(directory);
    convert.add_flag("--force", options.Force, "replace output files that exist already");
    // The range starts at 1, so "-j 0" is a wrong command line and not a way to ask for the
    // default.
    convert
        .add_option("-j,--jobs", options.Jobs,
                    "convert on N threads (default: the cores this process may use)")
        ->type_name("N")
        ->check(CLI::Range(1u, MaxJobs));
    convert.add_option("--format", options.Format, "write CKF files (the default) or AC7 files")
        ->check(CLI::IsMember({"ckf", "ac7"}))
        ->type_name("ckf|ac7");
    convert.add_option("--generation", options.Generation, "AC7: 12 elements (the default) or 6")
        ->check(CLI::IsMember({12, 6}))
        ->type_name("12|6");
    convert.add_option("--tone-map", options.ToneMap, "AC7: keyboard tones for the style's bank and program")
        ->type_name("FILE");
    convert
        .add_option("--timing", options.Timing,
                    "CKF: per-gap (the default) cuts each gap between notes to whole ticks, as CKF files are "
                    "made; exact puts each note on its nearest tick")
        ->check(CLI::IsMember({"per-gap", "exact"}))
        ->type_name("per-gap|exact");
    convert.add_flag("--keep-volumes", options.KeepVolumes,
                     "AC7: keep the style's part volumes instead of raising them to the keyboards' level");
    // Each --element takes one value, and TakeAll collects the values of repeated ones. Without
    // the limit of one, an option bound to a vector would also swallow the file names after it.
    convert
        .add_option("--element", options.Elements,
                    "AC7: the style section that feeds an element, as \"Intro=Intro B\" (again for each "
                    "element; names in any case)")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->type_name("ELEMENT=SECTION");
    // Runs after the command's options are read, so their order on the command line does not
    // matter. A ValidationError thrown here is a ParseError, which RunCommand turns into exit
    // status 2.
    convert.callback([&options] {
        // Several inputs would all be written to the same output file.
        if (!options.Output.empty() && options.Inputs.size() != 1)
            throw CLI::ValidationError("--output", "takes one style only");
        if (options.Elements.empty())
            return;
        // Refused rather than ignored, so nobody takes a CKF file for one made with the chosen
        // sections.
        if (!WantsAc7(options))
            throw CLI::ValidationError("--element",
                                       "chooses the sections of AC7 elements: give --format ac7");
        // The result is empty on success and otherwise the reason for the error. The generation is
        // an argument because the choices are read against it, which is why this waits until
        // --generation is known.
        const std::string why =
            ParseAc7ElementChoices(options.Elements, GenerationOf(options), options.ElementChoices);
        if (!why.empty())
            throw CLI::ValidationError("--element", why);
    });
}

// A command on a file and one thing in it to hear (--channel, --part, --section).
CLI::App* AddSelectionCommand(CLI::App& app, const char* name, const char* description,
                              SelectionOptions& given) {
    // Unlike AddCommand this adds no --json, which audition adds for itself. The footer set here
    // replaces the one taken over from the program.
    CLI::App* command = app.add_subcommand(name, description);
    command->set_version_flag("--version", VersionText);
    command->footer(SelectionFooter);
    AddSelectionOptions(*command, given); // read once the file's kind is known
    return command;
}

void AddPlayOptions(CLI::App& play, PlayOptions& options) {
    play.add_option("--port", options.Port,
                    "the output device: its number, or its name or a part of it that only it has, as ports "
                    "lists them (default: 0, the first)")
        ->type_name("N|NAME");
    play.add_flag("--repeat", options.Repeat, "tick Repeat: play again and again until Ctrl-C");
}

// The upper end of --passes. Its range starts at 1, so 0 passes is refused.
constexpr int MaxRenderPasses = 100;
// What --gain takes, in dB; the synthesizer's own gain limits how much louder further.
constexpr double MinRenderGainDb = -60, MaxRenderGainDb = 40;

// Only the text is lowered, so the ending must be given in lower case: "OUT.WAV" matches ".wav",
// but nothing matches ".WAV".
bool EndsWith(const std::string& text, const char* ending) {
    return Lower(text).ends_with(ending);
}

// The output's ending alone decides between WAV and MIDI, in the callback at the end. That
// callback holds references to options and render, so both must last until parsing is over.
void AddRenderOptions(CLI::App& render, RenderCommandOptions& options) {
    render.add_option("-o,--output", options.Output, "write a WAV file (.wav) or a MIDI file (.mid, .midi)")
        ->required()
        ->type_name("OUT.wav|OUT.mid");
    render
        .add_option("--passes", options.Passes,
                    "play the stream this many times, as Repeat would (default: 1)")
        ->type_name("N")
        ->check(CLI::Range(1, MaxRenderPasses));
    render
        .add_option("--soundfont", options.SoundFont,
                    "render with this sound font (default: the synthesizer's)")
        ->type_name("SF2");
    CLI::Option* gain =
        render
            .add_option("--gain", options.GainDb,
                        "a WAV file's level in dB against the synthesizer's own, louder where positive "
                        "(default: 0)")
            ->type_name("DB")
            ->check(CLI::Range(MinRenderGainDb, MaxRenderGainDb));
    // Each of the two sets the level, so the parser refuses them together.
    render.add_flag("--normalize", options.Normalize, "make a WAV file as loud as peaks it at -1 dBFS")
        ->excludes(gain);
    render.add_flag("--force", options.Force, "replace the output file if it exists");
    // Sets Kind before the level options are checked against it. "song.MID" becomes a MIDI file,
    // and a name with another ending or none is refused before anything is rendered.
    render.callback([&options, &render] {
        if (EndsWith(options.Output, ".wav"))
            options.Kind = RenderKind::Wav;
        else if (EndsWith(options.Output, ".mid") || EndsWith(options.Output, ".midi"))
            options.Kind = RenderKind::MidiFile;
        else
            throw CLI::ValidationError("--output",
                                       "'" + options.Output + "' ends neither in .wav nor in .mid");
        // Counting --gain tells whether it was given at all: "--gain 0" is refused for a MIDI file
        // too, which the value in GainDb could not show. As --gain excludes --normalize, the
        // message names the one that was used.
        if (options.Kind == RenderKind::MidiFile && (render.count("--gain") > 0 || options.Normalize))
            throw CLI::ValidationError(render.count("--gain") > 0 ? "--gain" : "--normalize",
                                       "sets the level of a WAV file, not of a MIDI file");
    });
}

// The parser's own message for a wrong command line, with the command's name in front.
std::string FailureText(const CLI::App* app, const CLI::Error& error) {
    // Starts with the program and adds the commands that were recognised, as in "vorelin-cli
    // play". The same text then forms the advice to run "vorelin-cli play --help".
    std::string command = ProgramName;
    for (const CLI::App* selected : app->get_subcommands())
        command += " " + selected->get_name();
    // A word that is no command leaves the program without one; name the word instead.
    const std::vector<std::string> left = app->remaining();
    // Replaced below only if no command was recognised and words are left over. "frob" then gives
    // "unknown command 'frob'", and "--frob" gives "unknown option '--frob'".
    std::string what = error.what();
    if (app->get_subcommands().empty() && !left.empty())
        what =
            (left.front().starts_with('-') ? "unknown option '" : "unknown command '") + left.front() + "'";
    return command + ": " + what + "\nRun '" + command + " --help' for more information.\n";
}

// Registers every command with its own options object, parses once, and runs the command that was
// found. All registration has to come before the parse, and the options objects stay in this scope
// because the parser writes into them and the runners read them afterwards.
int RunCommand(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    CLI::App app("Converts arranger-keyboard styles (*.sty) into CKF rhythm files (*.ckf).", ProgramName);
    app.set_version_flag("--version", VersionText);
    // Exactly one command is required, so a bare "vorelin-cli" is an error.
    app.require_subcommand(1);
    // Has to come before the commands are added: CLI11 hands the footer on to a subcommand when it
    // is created. The version flag is not handed on, so each command sets its own.
    app.footer(ProgramFooter);
    app.failure_message(FailureText);

    InfoOptions info;
    ConvertOptions convert;
    CkfInfoOptions ckfInfo;
    CLI::App* infoCommand =
        AddCommand(app, "info", "describe what loading each style finds", Styles, info.Files, info.Json);
    infoCommand->add_flag("--listing", info.Listing, "add the event listing of each style's track");
    infoCommand->add_flag("--log", info.LoadLog, "add the load log of each style");
    CLI::App* convertCommand = AddCommand(
        app, "convert", "convert each style into a CKF file, by default beside the style and named after it",
        Styles, convert.Inputs, convert.Json);
    AddConvertOptions(*convertCommand, convert);
    // Setting a footer replaces the inherited one, so the program's text is appended here to keep
    // the exit statuses in convert's help.
    convertCommand->footer(std::string(ConvertFooter) + "\n\n" + ProgramFooter);
    CLI::App* ckfInfoCommand = AddCommand(app, "ckf-info", "describe each CKF file and every fault in it",
                                          CkfFiles, ckfInfo.Files, ckfInfo.Json);

    Ac7InfoOptions ac7Info;
    CLI::App* ac7InfoCommand = AddCommand(app, "ac7-info", "describe each AC7 file and every fault in it",
                                          Ac7Files, ac7Info.Files, ac7Info.Json);

    PortsOptions ports;
    CLI::App* portsCommand = app.add_subcommand("ports", "list the MIDI output devices a play can use");
    portsCommand->set_version_flag("--version", VersionText);
    portsCommand->add_flag("--json", ports.Json, "print one JSON object instead of text");

    // Adds its commands to app on construction and is asked below whether one of them was parsed,
    // so it must stay alive past the parse.
    const KeyboardCommands keyboardCommands(app, VersionText);

    PlayOptions play;
    CLI::App* playCommand =
        AddSelectionCommand(app, "play", "play a style channel, a CKF part or a CKF section", play.Given);
    AddPlayOptions(*playCommand, play);

    AuditionOptions audition;
    // Takes the same selection options as play, so a play command line without --port and --repeat
    // can be listed by changing only the command's name.
    CLI::App* auditionCommand = AddSelectionCommand(
        app, "audition", "print the stream play would play, with the wait before each record",
        audition.Given);
    auditionCommand->add_flag("--json", audition.Json, "print one JSON object instead of text");

    RenderCommandOptions render;
    CLI::App* renderCommand = AddSelectionCommand(
        app, "render", "render what play would play into a WAV file, or write it as a MIDI file",
        render.Given);
    AddRenderOptions(*renderCommand, render);

    try {
        // The callbacks of convert and render run inside this call, so their errors land in the
        // handler below with the parser's own.
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // --help and --version end here too, as successes.
        return app.exit(error, out, err) == 0 ? ExitOk : ExitUsage;
    }
    // At most one of these tests is true, as the parser accepts one command only, so their order
    // does not matter. What the runner returns becomes the exit status.
    if (infoCommand->parsed())
        return RunInfo(info, out, err);
    if (convertCommand->parsed())
        return RunConvert(convert, out, err);
    if (ckfInfoCommand->parsed())
        return RunCkfInfo(ckfInfo, out, err);
    if (ac7InfoCommand->parsed())
        return RunAc7Info(ac7Info, out, err);
    if (portsCommand->parsed())
        return RunPorts(ports, out, err);
    if (keyboardCommands.Parsed())
        return keyboardCommands.Run(out, err);
    if (playCommand->parsed())
        return RunPlay(play, out, err);
    if (auditionCommand->parsed())
        return RunAudition(audition, out, err);
    if (renderCommand->parsed())
        return RunRender(render, out, err);
    // A parse that succeeded has found a command, so this is reached only if a command is
    // registered above without a branch here.
    return ExitUsage;
}

// Whatever was printed reaches the output, or the program says that it did not: a full disk or a
// closed output is a failure like any other.
int FinishOutput(std::ostream& out, std::ostream& err, int status) {
    // The flush comes before the test, since a buffered write may fail only when it is pushed out.
    out.flush();
    if (out)
        return status;
    // The cast gives null when out writes to some other buffer, such as a string stream. The
    // general reason then stands in for the buffer's own, as it does when that is empty.
    const auto* buffer = dynamic_cast<const StdioOutput*>(out.rdbuf());
    ReportFileError(err, StandardOutputName,
                    buffer != nullptr && !buffer->Failure().empty() ? buffer->Failure() : "a write failed");
    // An earlier failure keeps its status: 2 stays 2, and only 0 becomes 1.
    return status == ExitOk ? ExitFailed : status;
}

} // namespace

// The status starts as a failure, so an exception that leaves RunCommand ends in 1 without being
// set in each handler. bad_alloc is caught first because it is itself a std::exception.
int RunCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    int status = ExitFailed;
    try {
        status = RunCommand(argc, argv, out, err);
    } catch (const std::bad_alloc&) {
        err << ProgramName << ": not enough memory\n";
    } catch (const std::exception& error) {
        err << ProgramName << ": " << error.what() << '\n';
    }
    // Outside the try block, so output printed before an exception is flushed and checked as well.
    return FinishOutput(out, err, status);
}

} // namespace vorelin::cli
