/*
 * Moves a file through a stop-and-wait exchange in which each accepted ACK releases the next step.
 * m_packet is the cursor: it is both the index of the packet in flight and the count of packets
 * acknowledged. Begin has to come before Take, because with m_sending still false Take reads the
 * first ACK as the answer to SBS.
 */
#include "transfer/UploadSession.h"

#include "workspace/TextFormat.h"

#include <algorithm>

namespace vorelin {

using TransferFormat::MaxPacketData;

UploadSession::UploadSession(std::vector<std::uint8_t> file, int rhythm)
    : m_file(std::move(file)), m_rhythm(rhythm), m_address(UserRhythmAddress(rhythm)) {}

std::size_t UploadSession::PacketCount() const {
    // Rounds up so that a short last piece gets a packet: 300 bytes give (300 + 127) / 128 = 3.
    return (m_file.size() + MaxPacketData - 1) / MaxPacketData;
}

std::size_t UploadSession::BytesTaken() const {
    // After that third packet 3 x 128 = 384 is cut to the real 300.
    return std::min(m_file.size(), m_packet * MaxPacketData);
}

void UploadSession::Begin(std::int64_t nowMs) {
    const TransferCheck check = CheckUpload(m_file, m_rhythm);
    if (!check.Ok()) {
        Fail(check.Text, nowMs);
        return;
    }
    m_begun = true;
    Request(SbsMessage(BulkKind::Upload), "the start of the upload (SBS)", nowMs);
}

void UploadSession::Take(const ParsedMessage& parsed, std::span<const std::uint8_t> bytes,
                         std::int64_t nowMs) {
    const bool ack = parsed.Ok() && parsed.Message.Act == Action::Ack;
    if (!m_sending) {
        // The answer to SBS: only its action counts, as on the keyboards.
        if (!ack) {
            Unexpected(bytes, "an ACK", nowMs);
            return;
        }
        m_sending = true;
        SendPacket(nowMs);
        return;
    }
    if (!ack || parsed.Message.Address != m_address) {
        Unexpected(bytes, Format("an ACK for user rhythm %d", m_rhythm), nowMs);
        return;
    }
    // Counted before the comparison, so SendPacket is not called once the file is used up.
    if (++m_packet == PacketCount())
        Succeed(nowMs);
    else
        SendPacket(nowMs);
}

SysExMessages UploadSession::EndMessages() const {
    if (!m_begun)
        return {};
    return {SetMessage(Action::Ess, m_address), SetMessage(Action::Ebs, m_address)};
}

void UploadSession::SendPacket(std::int64_t nowMs) {
    const std::size_t from = m_packet * MaxPacketData;
    const std::size_t count = std::min(MaxPacketData, m_file.size() - from);
    Request(HbsMessage(m_address, std::span(m_file).subspan(from, count)),
            Format("packet %zu of %zu", m_packet + 1, PacketCount()), nowMs);
}

} // namespace vorelin
