/*
 * Plays the keyboard's side of a transfer, giving any answer before SendSysEx returns. A message
 * passes the parser and the injected faults before it can change the session. SBS chooses the
 * direction: when receiving, HBS packets gather in m_setBytes until ESS stores them in Slots; when
 * sending, HBR copies a slot there and each ACK brings the next packet. Both directions share
 * m_set, m_setBytes and m_setOpen, so a single set is open at a time.
 */
#include "tests/support/KeyboardStandIn.h"

#include <algorithm>

namespace vorelin::testing {

namespace {

// Where the keyboard keeps what it is asked for, written down here from the protocol's
// description rather than taken from the core, so that the tests catch the core getting it wrong.
constexpr std::uint8_t RhythmCategory = 30;
constexpr std::uint8_t RhythmMemory = 1;
// Set 0 is rhythm 294 and the last set, 49, is rhythm 343.
constexpr int FirstRhythm = 294;
constexpr std::uint16_t RhythmSets = 50;
constexpr SetAddress IdentitySet{0, 3, 0};
constexpr std::uint16_t ModelNameParameter = 0;
constexpr std::uint16_t FirmwareParameter = 4;
constexpr std::size_t ModelNameSize = 14;
constexpr std::size_t FirmwareSize = 5;
constexpr std::size_t PacketBytes = 128;
constexpr std::uint8_t CrcBitFlip = 0x01;

bool IsRhythmSet(SetAddress address) {
    return address.Category == RhythmCategory && address.Memory == RhythmMemory && address.Set < RhythmSets;
}

SysExBytes Padded(const std::string& text, std::size_t size) {
    SysExBytes value(text.begin(), text.end());
    value.resize(size, ' ');
    return value;
}

} // namespace

bool KeyboardStandIn::SendSysEx(std::span<const std::uint8_t> message) {
    // Logged before parsing, so messages that are ignored or damaged are in HeardMessages too.
    HeardMessages.push_back({m_clock.NowMs(), {message.begin(), message.end()}});
    const ParsedMessage parsed = ParseTransferMessage(message);
    if (parsed.Fault == ParseFault::OtherId || parsed.Fault == ParseFault::NotFramed)
        return true;
    // Without a known action there is nothing to count or to match with a fault, so this comes
    // before both.
    if (!parsed.ActionKnown) {
        Answer(ErrMessage(ErrReason::Format));
        return true;
    }
    const TransferMessage& m = parsed.Message;
    // Counted before the faults and the CRC check, so a refused message uses up its number. With
    // Err injected for HBS at 1, the second packet gets ERR and its resend, number 2, is taken.
    const int index = m_arrived[m.Act]++;
    if (Faulty(StandInFault::NoAnswer, m.Act, index))
        return true;
    if (Faulty(StandInFault::Err, m.Act, index)) {
        Answer(ErrMessage(ErrReason::Crc));
        return true;
    }
    if (Faulty(StandInFault::Reject, m.Act, index)) {
        Answer(SetMessage(Action::Rjc, m.Address));
        return true;
    }
    // Comes after the injected faults, so that NoAnswer also silences a damaged message.
    if (!parsed.Ok()) {
        Answer(ErrMessage(parsed.Fault == ParseFault::BadCrc ? ErrReason::Crc : ErrReason::Format));
        return true;
    }
    switch (m.Act) {
    case Action::Sbs:
        // Any code but Upload starts sending.
        m_mode = m.Code == static_cast<std::uint8_t>(BulkKind::Upload) ? Mode::Receiving : Mode::Sending;
        m_setOpen = false;
        m_setBytes.clear();
        Answer(SetMessage(Action::Ack, {}));
        break;
    case Action::Hbs:
        TakePacket(m);
        break;
    case Action::Ess:
        // ESS gets no answer, whether or not the set is stored. Without a packet first no set is
        // open, and the slot keeps its old bytes.
        if (m_mode == Mode::Receiving && m_setOpen && m.Address == m_set)
            Slots[FirstRhythm + m_set.Set] = m_setBytes;
        m_setOpen = false;
        break;
    case Action::Ebs:
        m_mode = Mode::Idle;
        m_setOpen = false;
        break;
    case Action::Hbr:
        Serve(m);
        break;
    case Action::Ack:
        // Only an ACK moves m_nextByte on. After the closing ESS no set is open, so an ACK of that
        // ESS sends nothing.
        if (m_mode == Mode::Sending && m_setOpen) {
            m_nextByte += m_packetSize;
            SendPacket();
        }
        break;
    case Action::Err:
        if (m_mode == Mode::Sending && m_setOpen)
            SendPacket(); // the same packet again
        break;
    case Action::Ipr:
        AnswerParameter(m);
        break;
    case Action::Ips:
    case Action::Rjc:
        break;
    }
    return true;
}

// Until is exclusive: at 2 with times 3 covers messages 2, 3 and 4. Faults add up and are not
// removed once used.
void KeyboardStandIn::Inject(StandInFault fault, Action act, int at, int times) {
    m_faults.push_back({fault, act, at, at + times});
}

bool KeyboardStandIn::Faulty(StandInFault kind, Action act, int index) const {
    return std::any_of(m_faults.begin(), m_faults.end(), [&](const Fault& fault) {
        return fault.Kind == kind && fault.Act == act && index >= fault.From && index < fault.Until;
    });
}

// Recorded first, so Answers has the message even when the port refuses it.
void KeyboardStandIn::Answer(SysExBytes message) {
    Answers.push_back(message);
    m_toComputer.SendSysEx(message);
}

void KeyboardStandIn::TakePacket(const TransferMessage& packet) {
    // The first packet fixes the set's address; one for another set is rejected and leaves the
    // bytes gathered so far alone.
    if (m_mode != Mode::Receiving || !IsRhythmSet(packet.Address) || (m_setOpen && packet.Address != m_set)) {
        Answer(SetMessage(Action::Rjc, packet.Address));
        return;
    }
    m_setOpen = true;
    m_set = packet.Address;
    m_setBytes.insert(m_setBytes.end(), packet.Data.begin(), packet.Data.end());
    Answer(SetMessage(Action::Ack, packet.Address));
}

void KeyboardStandIn::Serve(const TransferMessage& request) {
    if (m_mode != Mode::Sending || !IsRhythmSet(request.Address)) {
        Answer(SetMessage(Action::Rjc, request.Address));
        return;
    }
    m_setOpen = true;
    m_set = request.Address;
    const auto slot = Slots.find(FirstRhythm + m_set.Set);
    // An empty slot is no error: SendPacket then answers with ESS at once.
    m_setBytes = slot == Slots.end() ? SysExBytes{} : slot->second;
    m_nextByte = 0;
    SendPacket();
}

// The packet at m_nextByte, or the set's end after the last.
void KeyboardStandIn::SendPacket() {
    // A set of 300 bytes goes out as 128, 128 and 44, then ESS; one of 256 ends after two packets,
    // with no empty one.
    if (m_nextByte >= m_setBytes.size()) {
        m_setOpen = false;
        Answer(SetMessage(Action::Ess, m_set));
        return;
    }
    m_packetSize = std::min(PacketBytes, m_setBytes.size() - m_nextByte);
    SysExBytes packet = HbsMessage(m_set, std::span(m_setBytes).subspan(m_nextByte, m_packetSize));
    // PacketsSent is still the number of packets before this one, so it counts from 0. A resend
    // has a new number and goes out intact unless the fault covers that too.
    if (Faulty(StandInFault::BadCrc, Action::Hbs, static_cast<int>(PacketsSent)))
        packet[packet.size() - 2] ^= CrcBitFlip; // the last byte of the packed CRC
    ++PacketsSent;
    Answer(std::move(packet));
}

void KeyboardStandIn::AnswerParameter(const TransferMessage& request) {
    const ParameterAddress& asked = request.Parameter;
    const bool identity =
        asked.Set == IdentitySet && asked.Index == 0 &&
        std::all_of(asked.Blocks.begin(), asked.Blocks.end(), [](std::uint16_t b) { return b == 0; });
    // The request's length is one less than the bytes wanted: 13 asks for the 14 of the model
    // name. Any other length is rejected.
    if (identity && asked.Parameter == ModelNameParameter && asked.Length + 1u == ModelNameSize)
        Answer(IpsMessage(asked, Padded(ModelName, ModelNameSize)));
    else if (identity && asked.Parameter == FirmwareParameter && asked.Length + 1u == FirmwareSize)
        Answer(IpsMessage(asked, Padded(Firmware, FirmwareSize)));
    else
        Answer(SetMessage(Action::Rjc, asked.Set));
}

} // namespace vorelin::testing
