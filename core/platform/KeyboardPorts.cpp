/*
 * Turns what the user typed, or nothing at all, into the list positions of one MIDI output and one
 * MIDI input. The choice goes three ways: empty text takes the first matching pair, digits alone
 * are a position in the output list, and other text is searched for in the port names. Lookups
 * return the first match in list order, so the same lists and text give the same answer. A refusal
 * is a choice whose Failure holds a sentence; its zero positions then mean nothing, so callers
 * must check Ok() first.
 */
#include "platform/KeyboardPorts.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace vorelin {

std::vector<MidiPortName> OutputPortNames(MidiOutput& outputs) {
    std::vector<MidiPortName> names;
    // Names are added in device order without gaps, so a position in the result is also the device
    // number.
    for (std::int32_t device = 0; device < outputs.DeviceCount(); ++device)
        names.push_back({outputs.DeviceName(device), outputs.DeviceFullName(device)});
    return names;
}

namespace {

// ALSA's loop-back port has an input and an output of one name, and is never a keyboard.
constexpr const char* LoopBackName = "Midi Through";

// Signs and spaces are not digits, so "-1" is searched for as a name. The cast matters because
// isdigit is undefined for negative char values, which UTF-8 bytes can be.
bool AllDigits(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(),
                                        [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

template <typename Match>
std::optional<std::size_t> FirstOf(const std::vector<MidiPortName>& ports, Match match) {
    for (std::size_t port = 0; port < ports.size(); ++port) {
        if (match(ports[port]))
            return port;
    }
    return std::nullopt;
}

// The short name must match exactly, case included. When two inputs share a name, the first is
// taken for every output of that name.
std::optional<std::size_t> InputNamed(const std::vector<MidiPortName>& inputs, const std::string& name) {
    return FirstOf(inputs, [&name](const MidiPortName& input) { return input.Name == name; });
}

KeyboardPortChoice ByNumber(const std::vector<MidiPortName>& outputs, const std::vector<MidiPortName>& inputs,
                            const std::string& given) {
    // More than nine digits is no list number; std::stoul of them could overflow.
    const std::size_t number = given.size() > 9 ? outputs.size() : std::size_t{std::stoul(given)};
    // Numbers count from 0: with three outputs, "2" is the last and "3" is refused.
    if (number >= outputs.size())
        return {0, 0, "There is no MIDI output " + given + "."};
    const std::optional<std::size_t> input = InputNamed(inputs, outputs[number].Name);
    if (!input)
        return {0, 0,
                "The MIDI output " + given + " (" + outputs[number].Name +
                    ") has no input of the same name to hear the keyboard's answers."};
    return {number, *input, {}};
}

KeyboardPortChoice ByText(const std::vector<MidiPortName>& outputs, const std::vector<MidiPortName>& inputs,
                          const std::string& given) {
    const auto contains = [&given](const MidiPortName& port) {
        return port.Name.find(given) != std::string::npos || port.FullName.find(given) != std::string::npos;
    };
    // The two searches are independent, so the ports found may have different names. The loop-back
    // port is not passed over here.
    const std::optional<std::size_t> output = FirstOf(outputs, contains);
    const std::optional<std::size_t> input = FirstOf(inputs, contains);
    if (!output)
        return {0, 0, "No MIDI output's name contains \"" + given + "\"."};
    if (!input)
        return {0, 0, "No MIDI input's name contains \"" + given + "\"."};
    return {*output, *input, {}};
}

KeyboardPortChoice FirstPair(const std::vector<MidiPortName>& outputs,
                             const std::vector<MidiPortName>& inputs) {
    const std::vector<KeyboardPortChoice> pairs = KeyboardPortPairs(outputs, inputs);
    if (!pairs.empty())
        return pairs.front();
    return {0, 0,
            "No MIDI output has an input of the same name, as a keyboard's USB port has: name the "
            "keyboard's ports."};
}

} // namespace

KeyboardPortChoice ChooseKeyboardPorts(const std::vector<MidiPortName>& outputs,
                                       const std::vector<MidiPortName>& inputs, const std::string& given) {
    if (given.empty())
        return FirstPair(outputs, inputs);
    if (AllDigits(given))
        return ByNumber(outputs, inputs, given);
    return ByText(outputs, inputs, given);
}

std::vector<KeyboardPortChoice> KeyboardPortPairs(const std::vector<MidiPortName>& outputs,
                                                  const std::vector<MidiPortName>& inputs) {
    std::vector<KeyboardPortChoice> pairs;
    for (std::size_t output = 0; output < outputs.size(); ++output) {
        // rfind from position 0 tests only the start of the name, so "Midi Through Port-0" is
        // skipped too.
        if (outputs[output].Name.rfind(LoopBackName, 0) == 0)
            continue;
        if (const std::optional<std::size_t> input = InputNamed(inputs, outputs[output].Name))
            pairs.push_back({output, *input, {}});
    }
    return pairs;
}

std::string KeyboardOpenFailure(const std::string& why) {
    return "cannot open the keyboard's ports" + (why.empty() ? std::string() : " (" + why + ")") +
           "; another program may hold them";
}

} // namespace vorelin
