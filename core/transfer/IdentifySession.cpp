/*
 * Asks for the model name and then the firmware version, with m_askingFirmware telling which
 * answer is awaited. The name is required, so a wrong answer to the first question does not lead
 * on to the second. Once the name is stored the version is optional: a wrong answer, or a failure
 * handed to Forgive, ends the session in success with Firmware left empty.
 */
#include "transfer/IdentifySession.h"

#include "workspace/TextFormat.h"

#include <cctype>
#include <utility>

namespace vorelin {

namespace {

constexpr std::uint8_t IdentityMemory = 3;
constexpr std::size_t FirmwareDigits = 4;
constexpr std::size_t FirmwareMajorDigits = 2;

std::string ValueText(const std::vector<std::uint8_t>& value) {
    std::string text;
    // Replacement comes before trimming, so only real blanks are cut from the end: 41 00 20
    // becomes "A?".
    for (std::uint8_t byte : value)
        text += byte >= ' ' && byte <= '~' ? static_cast<char>(byte) : '?';
    return TrimmedEnd(std::move(text));
}

} // namespace

std::string KeyboardIdentity::FirmwareVersion() const {
    if (Firmware.size() != FirmwareDigits)
        return Firmware;
    // Checking every character first keeps std::stoi from throwing; the cast is needed because
    // std::isdigit is undefined for negative values.
    for (char c : Firmware)
        if (std::isdigit(static_cast<unsigned char>(c)) == 0)
            return Firmware;
    // Converting the major part drops its leading zero, while the rest stays text and keeps its
    // own: "0108" gives "1.08" and "1012" gives "10.12".
    const int major = std::stoi(Firmware.substr(0, FirmwareMajorDigits));
    return std::to_string(major) + "." + Firmware.substr(FirmwareMajorDigits);
}

ParameterAddress KeyboardParameters::Address(std::uint16_t parameter, std::size_t size) {
    ParameterAddress address;
    address.Set = {0, IdentityMemory, 0};
    address.Parameter = parameter;
    // The field holds the size less one, 13 for the 14-byte name, so size must be at least 1.
    address.Length = static_cast<std::uint16_t>(size - 1);
    return address;
}

void IdentifySession::Begin(std::int64_t nowMs) {
    m_asked = KeyboardParameters::Address(KeyboardParameters::ModelName, KeyboardParameters::ModelNameSize);
    Request(IprMessage(m_asked), "the request for the model name (IPR)", nowMs);
}

void IdentifySession::Take(const ParsedMessage& parsed, std::span<const std::uint8_t> bytes,
                           std::int64_t nowMs) {
    // The answer must match the parameter last asked for, so a repeated model name cannot be
    // stored as the firmware version.
    if (!parsed.Ok() || parsed.Message.Act != Action::Ips || parsed.Message.Parameter != m_asked) {
        if (m_askingFirmware)
            Succeed(nowMs); // without the version
        else
            Unexpected(bytes, "an IPS with the model name", nowMs);
        return;
    }
    if (m_askingFirmware) {
        m_identity.Firmware = ValueText(parsed.Message.Data);
        Succeed(nowMs);
        return;
    }
    m_identity.ModelName = ValueText(parsed.Message.Data);
    // The flag and m_asked change together before the request, since Take and Forgive judge what
    // comes next by them.
    m_askingFirmware = true;
    m_asked = KeyboardParameters::Address(KeyboardParameters::Firmware, KeyboardParameters::FirmwareSize);
    Request(IprMessage(m_asked), "the request for the firmware version (IPR)", nowMs);
}

// The version is shown when the keyboard gives it; its name is what counts.
bool IdentifySession::Forgive(const std::string& why, std::int64_t nowMs) {
    if (m_askingFirmware)
        Succeed(nowMs);
    else
        Fail(why + " A keyboard that does not give its model name does not take rhythms this way.", nowMs);
    return true;
}

} // namespace vorelin
