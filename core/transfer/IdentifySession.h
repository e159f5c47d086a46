#pragma once
// Asking which keyboard is there, before anything is sent: IPR for the model name (category 0,
// memory 3, set 0, parameter 0: 14 ASCII bytes padded with blanks), then for the firmware
// version (parameter 4: 5 bytes, "0108 " for 1.08). A keyboard that does not give its name is not
// one that takes rhythms this way; one that gives its name but not its version is shown without.
#include "transfer/TransferSession.h"

#include <string>

namespace vorelin {

struct KeyboardIdentity {
    std::string ModelName; // trailing blanks removed; a byte that is no printable ASCII shown as '?'
    std::string Firmware;  // as sent, trailing blanks removed; empty when the keyboard did not say
    // "1.08" for "0108"; the firmware as sent when it is not four digits.
    std::string FirmwareVersion() const;
};

namespace KeyboardParameters {
constexpr std::uint16_t ModelName = 0;
constexpr std::uint16_t Firmware = 4;
constexpr std::size_t ModelNameSize = 14;
constexpr std::size_t FirmwareSize = 5;
// The IPR address of one of them.
ParameterAddress Address(std::uint16_t parameter, std::size_t size);
} // namespace KeyboardParameters

class IdentifySession : public TransferSession {
public:
    // What the keyboard said; complete once the session has succeeded.
    const KeyboardIdentity& Identity() const { return m_identity; }

protected:
    void Begin(std::int64_t nowMs) override;
    void Take(const ParsedMessage& parsed, std::span<const std::uint8_t> bytes, std::int64_t nowMs) override;
    SysExMessages EndMessages() const override { return {}; }
    bool Forgive(const std::string& why, std::int64_t nowMs) override;

private:
    bool m_askingFirmware = false;
    ParameterAddress m_asked;
    KeyboardIdentity m_identity;
};

} // namespace vorelin
