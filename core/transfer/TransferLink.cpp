/*
 * Passes each start, cancel, tick and incoming message to the session with the clock's current
 * time, and sends what the session returns through one path that counts it and tells the session
 * when the port refuses.
 */
#include "transfer/TransferLink.h"

namespace vorelin {

void TransferLink::Start() {
    Send(m_session.Start(m_clock.NowMs()));
}

void TransferLink::Deliver(std::span<const std::uint8_t> bytes) {
    SysExMessages messages;
    m_framer.Feed(bytes, messages);
    // After a port failure the session is done, so it ignores the messages left in this batch.
    for (const auto& message : messages)
        Send(m_session.OnMessage(message, m_clock.NowMs()));
}

void TransferLink::Tick() {
    Send(m_session.OnTime(m_clock.NowMs()));
}

void TransferLink::Cancel() {
    Send(m_session.Cancel(m_clock.NowMs()));
}

void TransferLink::Send(const SysExMessages& messages) {
    for (const auto& message : messages) {
        if (!m_port.SendSysEx(message)) {
            m_session.PortFailed(
                "The MIDI port did not take a message, so the transfer stopped without ending the "
                "session on the keyboard.");
            return;
        }
        ++m_messagesSent;
        m_bytesSent += message.size();
    }
}

} // namespace vorelin
