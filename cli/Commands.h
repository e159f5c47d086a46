#pragma once
// The subcommands of vorelin-cli, each on the options its command line gave. Each prints to
// out and err and returns the exit status.
#include "cli/Selection.h"
#include "convert/Ac7Conversion.h"

#include <ostream>
#include <string>
#include <vector>

namespace vorelin::cli {

struct InfoOptions {
    std::vector<std::string> Files;
    bool Json = false;
    bool Listing = false; // the event listing the window keeps hidden
    bool LoadLog = false; // the load log the window keeps hidden
};

struct ConvertOptions {
    std::vector<std::string> Inputs;
    std::string Output;    // -o: the one style's CKF file
    std::string Directory; // -d: the folder of every CKF file
    bool Force = false;
    bool Json = false;
    unsigned Jobs = 0;   // 0: the cores this process may run on
    std::string Format;  // --format: "ckf" or "ac7"; empty: by -o's ending, else CKF
    int Generation = 0;  // --generation of an AC7 file: 12 or 6 elements; 0 when not given (12)
    std::string ToneMap; // --tone-map FILE for AC7

    std::string Timing = "per-gap";    // --timing of a CKF file: "per-gap" or "exact"
    bool KeepVolumes = false;          // --keep-volumes: an AC7 file keeps the style's part volumes
    std::vector<std::string> Elements; // each --element ELEMENT=SECTION, as given
    std::vector<Ac7ElementChoice> ElementChoices; // what they choose, read once the generation is known
};

struct CkfInfoOptions {
    std::vector<std::string> Files;
    bool Json = false;
};

struct Ac7InfoOptions {
    std::vector<std::string> Files;
    bool Json = false;
};

struct PortsOptions {
    bool Json = false;
};

struct PlayOptions {
    SelectionOptions Given; // read for the file's kind once it is known (LoadSelection)
    std::string Port = "0"; // a device number or name
    bool Repeat = false;
};

struct AuditionOptions {
    SelectionOptions Given;
    bool Json = false;
};

enum class RenderKind { Wav, MidiFile };

struct RenderCommandOptions {
    SelectionOptions Given;
    std::string Output; // -o: a WAV or a MIDI file, by its extension
    RenderKind Kind = RenderKind::Wav;
    int Passes = 1;
    std::string SoundFont;  // empty: the synthesizer's own choice
    double GainDb = 0;      // a WAV file's level against the synthesizer's own
    bool Normalize = false; // a WAV file peaked at -1 dBFS instead
    bool Force = false;
};

// keyboard, send and receive: the keyboard at the end of a pair of ports (KeyboardLink.h).
struct KeyboardOptions {
    std::string Port; // --port: a number or a part of the name; empty: the first pair of one name
    bool Json = false;
};

struct SendOptions {
    std::string File; // an AC7 file, or a style or CKF file converted on the way
    int Slot = 0;     // --slot: the user rhythm, 294..343
    std::string Port;
    bool Verify = false;
    std::string Log; // --log FILE.syx: every message sent and received
    bool Json = false;
};

struct ReceiveOptions {
    int Slot = 0;
    std::string Output; // -o
    std::string Port;
    bool Force = false;
    std::string Log;
    bool Json = false;
};

struct KeyboardAccess;

int RunKeyboard(const KeyboardOptions& options, const KeyboardAccess& access, std::ostream& out,
                std::ostream& err);
int RunSend(const SendOptions& options, const KeyboardAccess& access, std::ostream& out, std::ostream& err);
int RunReceive(const ReceiveOptions& options, const KeyboardAccess& access, std::ostream& out,
               std::ostream& err);

int RunInfo(const InfoOptions& options, std::ostream& out, std::ostream& err);
int RunConvert(const ConvertOptions& options, std::ostream& out, std::ostream& err);
int RunCkfInfo(const CkfInfoOptions& options, std::ostream& out, std::ostream& err);
int RunAc7Info(const Ac7InfoOptions& options, std::ostream& out, std::ostream& err);
int RunPorts(const PortsOptions& options, std::ostream& out, std::ostream& err);
int RunPlay(const PlayOptions& options, std::ostream& out, std::ostream& err);
int RunAudition(const AuditionOptions& options, std::ostream& out, std::ostream& err);
int RunRender(const RenderCommandOptions& options, std::ostream& out, std::ostream& err);

// The whole program: parses the command line and runs its command.
int RunCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

} // namespace vorelin::cli
