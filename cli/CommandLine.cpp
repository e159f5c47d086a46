// vorelin-cli's command line: one parser for the program and its three commands, so every
// command takes its options the same way, has --help and --version, and takes "--" before
// file names that begin with '-'.
#include "cli/CliSupport.h"
#include "cli/Commands.h"

#include <CLI/CLI.hpp>

namespace vorelin::cli {

namespace {

constexpr const char* ProgramName = "vorelin-cli";
constexpr const char* VersionText = "vorelin-cli " VORELIN_VERSION;
constexpr unsigned MaxJobs = 1024;

constexpr const char* ProgramFooter =
    "Texts are printed as UTF-8; --json prints one JSON object per file, each on a line of its own.\n"
    "Exit status: 0 when every file went well; 1 when any file could not be read, was not a style,\n"
    "could not be converted or written, ran out of memory or, for ckf-info, has a problem; 2 for a\n"
    "wrong command line.\n"
    "Put -- before file names that begin with '-'.";

struct FileKind {
    const char* TypeName;
    const char* Description;
};
constexpr FileKind Styles = {"STYLE.sty", "the style files to read"};
constexpr FileKind CkfFiles = {"FILE.ckf", "the CKF files to read"};

// Every command: its files, --json, --version (--help comes with the parser).
CLI::App* AddCommand(CLI::App& app, const char* name, const char* description, FileKind kind,
                     std::vector<std::string>& files, bool& json) {
    CLI::App* command = app.add_subcommand(name, description);
    command->set_version_flag("--version", VersionText);
    command->add_option("files", files, kind.Description)->required()->type_name(kind.TypeName);
    command->add_flag("--json", json, "print one JSON object per file instead of text");
    return command;
}

void AddConvertOptions(CLI::App& convert, ConvertOptions& options) {
    CLI::Option* output =
        convert.add_option("-o,--output", options.Output, "write the CKF file here (one style only)")
            ->type_name("OUT.ckf");
    CLI::Option* directory =
        convert.add_option("-d,--directory", options.Directory, "write the CKF files into this folder")
            ->type_name("DIR");
    output->excludes(directory);
    convert.add_flag("--force", options.Force, "replace CKF files that exist already");
    convert
        .add_option("-j,--jobs", options.Jobs,
                    "convert on N threads (default: the cores this process may use)")
        ->type_name("N")
        ->check(CLI::Range(1u, MaxJobs));
    convert.callback([&options] {
        if (!options.Output.empty() && options.Inputs.size() != 1)
            throw CLI::ValidationError("--output", "takes one style only");
    });
}

// The parser's own message for a wrong command line, with the command's name in front.
std::string FailureText(const CLI::App* app, const CLI::Error& error) {
    std::string command = ProgramName;
    for (const CLI::App* selected : app->get_subcommands())
        command += " " + selected->get_name();
    // A word that is no command leaves the program without one; name the word instead.
    const std::vector<std::string> left = app->remaining();
    std::string what = error.what();
    if (app->get_subcommands().empty() && !left.empty())
        what =
            (left.front().starts_with('-') ? "unknown option '" : "unknown command '") + left.front() + "'";
    return command + ": " + what + "\nRun '" + command + " --help' for more information.\n";
}

} // namespace

int RunCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    CLI::App app("Converts arranger-keyboard styles (*.sty) into CKF rhythm files (*.ckf).", ProgramName);
    app.set_version_flag("--version", VersionText);
    app.require_subcommand(1);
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
    CLI::App* ckfInfoCommand = AddCommand(app, "ckf-info", "describe each CKF file and every fault in it",
                                          CkfFiles, ckfInfo.Files, ckfInfo.Json);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // --help and --version end here too, as successes.
        return app.exit(error, out, err) == 0 ? ExitOk : ExitUsage;
    }
    if (infoCommand->parsed())
        return RunInfo(info, out, err);
    if (convertCommand->parsed())
        return RunConvert(convert, out, err);
    if (ckfInfoCommand->parsed())
        return RunCkfInfo(ckfInfo, out, err);
    return ExitUsage;
}

} // namespace vorelin::cli
