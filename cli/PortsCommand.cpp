// vorelin-cli ports: the MIDI output devices a play can use, numbered as the port list numbers them,
// and after them the MIDI inputs, which hear a keyboard's answers (keyboard, send, receive).
#include "cli/CliSupport.h"
#include "cli/Commands.h"
#include "midi/AudioPlugins.h"
#include "midi/SystemMidiOutput.h"

namespace vorelin::cli {

int RunPorts(const PortsOptions& options, std::ostream& out, std::ostream& err) {
    const std::unique_ptr<KeyboardPorts> ports = MakeSystemKeyboardPorts(); // loads what the lists need
    // What is missing leaves its devices out; the rest are listed all the same.
    for (const std::string& reason : UnavailableAudioPlugins())
        err << "vorelin-cli ports: " << reason << '\n';
    const std::vector<MidiPortName> outputs = ports->Outputs();
    const std::vector<MidiPortName> inputs = ports->Inputs();
    if (options.Json) {
        nlohmann::ordered_json devices = nlohmann::ordered_json::array();
        for (std::size_t device = 0; device < outputs.size(); ++device)
            devices.push_back({{"number", device},
                               {"name", outputs[device].Name},
                               {"full_name", outputs[device].FullName}});
        nlohmann::ordered_json listed = nlohmann::ordered_json::array();
        for (std::size_t input = 0; input < inputs.size(); ++input)
            listed.push_back(
                {{"number", input}, {"name", inputs[input].Name}, {"full_name", inputs[input].FullName}});
        PrintJsonLine(out, {{"devices", std::move(devices)}, {"inputs", std::move(listed)}});
        return ExitOk;
    }
    // The names are the MIDI systems' own UTF-8.
    for (std::size_t device = 0; device < outputs.size(); ++device)
        out << device << '\t' << outputs[device].Name << '\t' << outputs[device].FullName << '\n';
    if (outputs.empty())
        out << "no MIDI output device\n";
    for (std::size_t input = 0; input < inputs.size(); ++input)
        out << "input " << input << ": " << inputs[input].Name << '\t' << inputs[input].FullName << '\n';
    return ExitOk;
}

} // namespace vorelin::cli
