/*
 * Fetches a rhythm in steps: Begin sends the opening message, and Take handles each answer
 * according to m_step, going from Starting through Requested to Receiving. Good packets are
 * appended in order of arrival and acknowledged, damaged ones are refused so that they come again,
 * and ESS closes the transfer. AwaitPacket is the common way back to waiting after an accepted
 * request, a packet or a refusal.
 */
#include "transfer/DownloadSession.h"

#include "ac7/Ac7Format.h"
#include "workspace/TextFormat.h"

namespace vorelin {

DownloadSession::DownloadSession(int rhythm) : m_rhythm(rhythm), m_address(UserRhythmAddress(rhythm)) {}

void DownloadSession::Begin(std::int64_t nowMs) {
    const TransferCheck check = CheckUserRhythm(m_rhythm);
    if (!check.Ok()) {
        Fail(check.Text, nowMs);
        return;
    }
    // Set only once the check has passed, so a rhythm refused beforehand leaves EndMessages with
    // no EBS to send.
    m_begun = true;
    Request(SbsMessage(BulkKind::Download), "the start of the download (SBS)", nowMs);
}

void DownloadSession::Take(const ParsedMessage& parsed, std::span<const std::uint8_t> bytes,
                           std::int64_t nowMs) {
    const TransferMessage& m = parsed.Message;
    if (m_step == Step::Starting) {
        // The address of this first ACK is not compared; from the next step on, a good message
        // must carry m_address to be accepted.
        if (!parsed.Ok() || m.Act != Action::Ack) {
            Unexpected(bytes, "an ACK", nowMs);
            return;
        }
        m_step = Step::Requested;
        Request(SetMessage(Action::Hbr, m_address), Format("the request for user rhythm %d (HBR)", m_rhythm),
                nowMs);
        return;
    }
    // A damaged message counts as a packet when its action is HBS or cannot be told; one with
    // another known action ends up in Unexpected.
    if (!parsed.Ok() && (!parsed.ActionKnown || m.Act == Action::Hbs)) {
        RefusePacket(parsed.Fault, nowMs);
    } else if (parsed.Ok() && m.Act == Action::Hbs && m.Address == m_address) {
        TakePacket(m, nowMs);
    } else if (parsed.Ok() && m.Act == Action::Ess && m.Address == m_address) {
        // ESS is also taken in the Requested step, so a rhythm without a single packet is reported
        // as possibly empty instead of succeeding with no bytes.
        if (m_received.empty())
            Fail(Format("The keyboard sent no bytes for user rhythm %d: it may be empty.", m_rhythm), nowMs);
        else
            Succeed(nowMs);
    } else if (parsed.Ok() && m.Act == Action::Ack && m_step == Step::Requested && m.Address == m_address) {
        AwaitPacket(nowMs); // the request was accepted; the packets follow
    } else {
        Unexpected(bytes, Format("an HBS packet or ESS for user rhythm %d", m_rhythm), nowMs);
    }
}

SysExMessages DownloadSession::EndMessages() const {
    if (!m_begun)
        return {};
    return {SetMessage(Action::Ebs, m_address)};
}

void DownloadSession::TakePacket(const TransferMessage& packet, std::int64_t nowMs) {
    // Tested before the insert, so m_received never grows past the limit; a file of exactly
    // MaxAc7FileSize bytes still passes.
    if (m_received.size() + packet.Data.size() > MaxAc7FileSize) {
        Fail(Format("The keyboard sent more than %zu bytes for user rhythm %d, more than a rhythm can have.",
                    MaxAc7FileSize, m_rhythm),
             nowMs);
        return;
    }
    m_received.insert(m_received.end(), packet.Data.begin(), packet.Data.end());
    ++m_packets;
    // The tries are counted per packet, so a good one starts the count afresh.
    m_damagedInRow = 0;
    Reply(SetMessage(Action::Ack, m_address));
    AwaitPacket(nowMs);
}

// A damaged packet is asked for again while the keyboard has tries left.
void DownloadSession::RefusePacket(ParseFault fault, std::int64_t nowMs) {
    // The count includes the copy just received: with a limit of 3, two copies are refused and the
    // third ends the session.
    if (++m_damagedInRow >= TransferTiming::MaxTries) {
        Fail(Format("Packet %zu from the keyboard came damaged %d times (%s).", m_packets + 1, m_damagedInRow,
                    ParseFaultText(fault)),
             nowMs);
        return;
    }
    ++m_refused;
    Reply(ErrMessage(fault == ParseFault::BadCrc ? ErrReason::Crc : ErrReason::Format));
    AwaitPacket(nowMs);
}

void DownloadSession::AwaitPacket(std::int64_t nowMs) {
    m_step = Step::Receiving; // from now on only packets and the end may come
    // Packets are numbered from 1 for the user, and a refused packet keeps its number because
    // m_packets counts only those taken.
    AwaitNext(Format("packet %zu from the keyboard", m_packets + 1), nowMs);
}

} // namespace vorelin
