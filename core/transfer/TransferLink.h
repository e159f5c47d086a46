#pragma once
// A session joined to a port and a clock: what the session says to send goes to the port, the
// bytes the input gives go through a framer to the session, and Tick lets the session see the
// time. The front end owns the ports and calls Deliver and Tick from its own loop (often enough
// to meet NextTimeMs); the session is done when Done() says so, and only then is the port closed.
#include "platform/Clock.h"
#include "platform/SysExPort.h"
#include "transfer/SysExFramer.h"
#include "transfer/TransferSession.h"

#include <cstdint>
#include <span>

namespace vorelin {

class TransferLink {
public:
    TransferLink(TransferSession& session, SysExPort& port, Clock& clock)
        : m_session(session), m_port(port), m_clock(clock) {}

    void Start();
    // Bytes from the keyboard's port: whole messages or any piece of them.
    void Deliver(std::span<const std::uint8_t> bytes);
    void Tick();
    void Cancel();

    bool Done() const { return m_session.Done(); }
    std::int64_t NextTimeMs() const { return m_session.NextTimeMs(); }
    // Messages sent so far, and their bytes.
    std::size_t MessagesSent() const { return m_messagesSent; }
    std::size_t BytesSent() const { return m_bytesSent; }

private:
    void Send(const SysExMessages& messages);

    TransferSession& m_session;
    SysExPort& m_port;
    Clock& m_clock;
    SysExFramer m_framer;
    std::size_t m_messagesSent = 0;
    std::size_t m_bytesSent = 0;
};

} // namespace vorelin
