#pragma once
// Sending an AC7 file into a user rhythm: SBS (upload), one HBS packet of at most 128 file bytes
// at a time, each acknowledged before the next, then ESS and EBS. A file that CheckUpload refuses
// fails at the start with its words, and nothing is sent.
#include "transfer/TransferSession.h"
#include "transfer/UserRhythms.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vorelin {

class UploadSession : public TransferSession {
public:
    UploadSession(std::vector<std::uint8_t> file, int rhythm);

    std::size_t PacketCount() const;
    // Packets the keyboard has acknowledged, and the file bytes in them.
    std::size_t PacketsTaken() const { return m_packet; }
    std::size_t BytesTaken() const;

protected:
    void Begin(std::int64_t nowMs) override;
    void Take(const ParsedMessage& parsed, std::span<const std::uint8_t> bytes, std::int64_t nowMs) override;
    SysExMessages EndMessages() const override;

private:
    void SendPacket(std::int64_t nowMs);

    std::vector<std::uint8_t> m_file;
    int m_rhythm = 0;
    SetAddress m_address;
    bool m_begun = false;   // SBS was sent
    bool m_sending = false; // SBS was acknowledged
    std::size_t m_packet = 0;
};

} // namespace vorelin
