// vorelin-cli ports: the MIDI output devices a play can use, numbered as the port list numbers them.
#include "cli/CliSupport.h"
#include "cli/Commands.h"
#include "midi/AudioPlugins.h"
#include "midi/SystemMidiOutput.h"

namespace vorelin::cli {

int RunPorts(const PortsOptions& options, std::ostream& out, std::ostream& err) {
    const std::unique_ptr<MidiOutput> midi = MakeSystemMidiOutput();
    midi->DeviceCount(); // lists the devices, loading what they need
    // What is missing leaves its devices out; the rest are listed all the same.
    for (const std::string& reason : UnavailableAudioPlugins())
        err << "vorelin-cli ports: " << reason << '\n';
    if (options.Json) {
        nlohmann::ordered_json devices = nlohmann::ordered_json::array();
        for (std::int32_t device = 0; device < midi->DeviceCount(); ++device)
            devices.push_back({{"number", device},
                               {"name", midi->DeviceName(device)},
                               {"full_name", midi->DeviceFullName(device)}});
        PrintJsonLine(out, {{"devices", std::move(devices)}});
        return ExitOk;
    }
    // The names are the MIDI systems' own UTF-8.
    for (std::int32_t device = 0; device < midi->DeviceCount(); ++device)
        out << device << '\t' << midi->DeviceName(device) << '\t' << midi->DeviceFullName(device) << '\n';
    if (midi->DeviceCount() == 0)
        out << "no MIDI output device\n";
    return ExitOk;
}

} // namespace vorelin::cli
