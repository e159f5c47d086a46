#pragma once
// Reading a user rhythm back: SBS (download), then HBR for the rhythm's set; the keyboard sends
// HBS packets, each answered ACK, or ERR when it came damaged (the keyboard then sends it again),
// and ends with ESS; the program then sends EBS. The bytes received are the AC7 file.
#include "transfer/TransferSession.h"
#include "transfer/UserRhythms.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vorelin {

class DownloadSession : public TransferSession {
public:
    explicit DownloadSession(int rhythm);

    // The file's bytes so far; the whole file once the session has succeeded.
    const std::vector<std::uint8_t>& Received() const { return m_received; }
    std::size_t PacketsTaken() const { return m_packets; }
    // Packets that came damaged and were asked for again.
    std::size_t PacketsRefused() const { return m_refused; }

protected:
    void Begin(std::int64_t nowMs) override;
    void Take(const ParsedMessage& parsed, std::span<const std::uint8_t> bytes, std::int64_t nowMs) override;
    SysExMessages EndMessages() const override;

private:
    void TakePacket(const TransferMessage& packet, std::int64_t nowMs);
    void RefusePacket(ParseFault fault, std::int64_t nowMs);
    void AwaitPacket(std::int64_t nowMs);

    enum class Step { Starting, Requested, Receiving };
    int m_rhythm = 0;
    SetAddress m_address;
    bool m_begun = false; // SBS was sent
    Step m_step = Step::Starting;
    std::vector<std::uint8_t> m_received;
    std::size_t m_packets = 0;
    std::size_t m_refused = 0;
    int m_damagedInRow = 0; // copies of the packet awaited that came damaged
};

} // namespace vorelin
