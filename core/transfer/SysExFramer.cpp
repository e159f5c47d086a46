#include "transfer/SysExFramer.h"

#include "transfer/TransferMessages.h"
#include "workspace/MidiBytes.h"

namespace vorelin {

void SysExFramer::Feed(std::span<const std::uint8_t> bytes,
                       std::vector<std::vector<std::uint8_t>>& messages) {
    for (std::uint8_t byte : bytes) {
        if (byte >= Status::TimingClock)
            continue; // real-time bytes may come anywhere, even inside a message
        if (byte == Status::Sysex) {
            m_current.assign(1, byte);
            m_inside = true;
            continue;
        }
        if (!m_inside)
            continue;
        if (byte > MaxMidiData && byte != TransferFormat::SysExEnd) {
            Reset(); // another message began: this one was broken off
            continue;
        }
        m_current.push_back(byte);
        if (byte == TransferFormat::SysExEnd) {
            messages.push_back(std::move(m_current));
            Reset();
        } else if (m_current.size() >= TransferFormat::MaxMessageSize) {
            Reset(); // longer than any message of the keyboard's
        }
    }
}

} // namespace vorelin
