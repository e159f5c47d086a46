/*
 * Turns the keyboard's messages from fields into bytes and back, and words them for the user.
 * Building writes a common head, adds the fields of the action and closes with F7. Parsing checks
 * the frame and the ID first, then hands the fields to the check that fits the action, and stops
 * at the first fault. The Put helpers and the At helpers mirror each other, so a change of layout
 * on one side needs the same change on the other. No state is kept between calls.
 */
#include "transfer/TransferMessages.h"

#include "transfer/SevenBitPacking.h"
#include "workspace/MidiBytes.h"
#include "workspace/TextFormat.h"

namespace vorelin {

namespace {

using namespace TransferFormat;
using Bytes = std::vector<std::uint8_t>;

// The same four bytes, in the same order, that Head writes after F0; the parser compares with this
// copy, so the two must change together.
constexpr std::uint8_t Id[] = {MakerId, FamilyHigh, FamilyLow, Device};
constexpr std::size_t IdSize = sizeof(Id);
constexpr unsigned LowBits = 7;
constexpr std::uint16_t LowMask = 0x7F;
constexpr std::size_t HbsHeadSize = AddressSize + LengthSize; // cat mem pset(2) len(2)

// The action values have gaps (0x02, 0x09 and 0x0C, for example), so a range check would let
// undefined actions through. A new action must be listed here or the parser refuses it.
bool IsAction(std::uint8_t byte) {
    switch (static_cast<Action>(byte)) {
    case Action::Ipr:
    case Action::Ips:
    case Action::Hbr:
    case Action::Hbs:
    case Action::Sbs:
    case Action::Ack:
    case Action::Rjc:
    case Action::Ess:
    case Action::Ebs:
    case Action::Err:
        return true;
    }
    return false;
}

Bytes Head(Action act) {
    return {Status::Sysex, MakerId, FamilyHigh, FamilyLow, Device, static_cast<std::uint8_t>(act)};
}

// Splits a number into its low and high seven bits: 300 goes out as 44, 2, since 2 x 128 + 44 =
// 300. Bits above the fourteenth are masked off, so a number over MaxNumber would arrive as a
// different one.
void PutNumber(Bytes& bytes, std::uint16_t n) {
    bytes.push_back(static_cast<std::uint8_t>(n & LowMask));
    bytes.push_back(static_cast<std::uint8_t>((n >> LowBits) & LowMask));
}

// Category and memory are written unmasked, so they must already be data bytes below 0x80; a
// larger one would make the parser refuse the frame.
void PutAddress(Bytes& bytes, SetAddress address) {
    bytes.push_back(address.Category);
    bytes.push_back(address.Memory);
    PutNumber(bytes, address.Set);
}

void PutParameter(Bytes& bytes, const ParameterAddress& parameter) {
    PutAddress(bytes, parameter.Set);
    for (std::uint16_t block : parameter.Blocks)
        PutNumber(bytes, block);
    PutNumber(bytes, parameter.Parameter);
    PutNumber(bytes, parameter.Index);
    PutNumber(bytes, parameter.Length);
}

// Reads what PutNumber wrote: 44, 2 gives 300. The caller must have checked that both bytes are
// there, since the span is indexed without a check.
std::uint16_t NumberAt(std::span<const std::uint8_t> fields, std::size_t at) {
    return static_cast<std::uint16_t>(fields[at] | fields[at + 1] << LowBits);
}

SetAddress AddressAt(std::span<const std::uint8_t> fields) {
    return {fields[0], fields[1], NumberAt(fields, 2)};
}

// Needs at least ParameterSize bytes. The four blocks fill offsets 4 to 11, then the parameter is
// at 12, the index at 14 and the length at 16, which ends at 18.
ParameterAddress ParameterAt(std::span<const std::uint8_t> fields) {
    ParameterAddress parameter;
    parameter.Set = AddressAt(fields);
    std::size_t at = AddressSize;
    for (std::uint16_t& block : parameter.Blocks) {
        block = NumberAt(fields, at);
        at += LengthSize;
    }
    parameter.Parameter = NumberAt(fields, at);
    parameter.Index = NumberAt(fields, at + LengthSize);
    parameter.Length = NumberAt(fields, at + 2 * LengthSize);
    return parameter;
}

// Fields must be exactly size bytes long.
ParseFault ExactSize(std::span<const std::uint8_t> fields, std::size_t size) {
    // Too few bytes count as a cut-off message and too many as a wrong length, so the two get
    // different texts.
    if (fields.size() < size)
        return ParseFault::Truncated;
    return fields.size() > size ? ParseFault::WrongLength : ParseFault::None;
}

ParseFault ParseCode(std::span<const std::uint8_t> fields, TransferMessage& message) {
    if (const ParseFault fault = ExactSize(fields, CodeSize); fault != ParseFault::None)
        return fault;
    message.Code = fields[0];
    // SBS takes only its two defined kinds. ERR's reasons run from 0 without a gap, so one upper
    // bound covers them; a reason added after Crc must move that bound.
    if (message.Act == Action::Sbs)
        return message.Code == static_cast<std::uint8_t>(BulkKind::Download) ||
                       message.Code == static_cast<std::uint8_t>(BulkKind::Upload)
                   ? ParseFault::None
                   : ParseFault::BadCode;
    return message.Code <= static_cast<std::uint8_t>(ErrReason::Crc) ? ParseFault::None : ParseFault::BadCode;
}

ParseFault ParseParameter(std::span<const std::uint8_t> fields, TransferMessage& message) {
    // Only a minimum is checked at first, because the size of an IPS is known only once its length
    // field has been read.
    if (fields.size() < ParameterSize)
        return ParseFault::Truncated;
    message.Parameter = ParameterAt(fields);
    // The set is copied so that code reading Address, such as DescribeMessage, finds it there for
    // IPR and IPS too.
    message.Address = message.Parameter.Set;
    if (message.Act == Action::Ipr)
        return ExactSize(fields, ParameterSize);
    const auto value = fields.subspan(ParameterSize);
    // The length field holds one less than the number of value bytes: 0 means one byte, and 15
    // means 16, which makes 18 + 16 = 34 bytes of fields.
    if (const ParseFault fault = ExactSize(value, std::size_t{message.Parameter.Length} + 1);
        fault != ParseFault::None)
        return fault;
    message.Data.assign(value.begin(), value.end());
    return ParseFault::None;
}

// bytes is the whole message, fields what follows its action.
ParseFault ParsePacket(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> fields,
                       TransferMessage& message) {
    // The head alone is checked first, because the count in it decides how long the rest must be.
    if (fields.size() < HbsHeadSize)
        return ParseFault::Truncated;
    message.Address = AddressAt(fields);
    const std::size_t count = NumberAt(fields, AddressSize);
    if (count > MaxPacketData)
        return ParseFault::WrongLength;
    const std::size_t packedSize = PackedSize(count);
    // The exact size has to be settled before the spans below are cut, since a subspan beyond the
    // end is undefined behaviour.
    if (const ParseFault fault = ExactSize(fields, HbsHeadSize + packedSize + PackedCrcSize);
        fault != ParseFault::None)
        return fault;
    // The CRC covers the message from the maker's ID to the last byte of the packed data.
    const auto covered = bytes.subspan(1, FieldsAt - 1 + HbsHeadSize + packedSize);
    Bytes crcBytes;
    // Four CRC bytes are 32 bits, which need five bytes of seven bits. Badly packed CRC bytes are
    // reported as a wrong CRC, not as bad packing.
    if (!UnpackSevenBit(fields.subspan(HbsHeadSize + packedSize, PackedCrcSize), CrcSize, crcBytes))
        return ParseFault::BadCrc;
    // The CRC travels low byte first, as BuildTransferMessage writes it.
    const std::uint32_t sent =
        static_cast<std::uint32_t>(crcBytes[0]) | static_cast<std::uint32_t>(crcBytes[1]) << 8 |
        static_cast<std::uint32_t>(crcBytes[2]) << 16 | static_cast<std::uint32_t>(crcBytes[3]) << 24;
    if (sent != Crc32(covered))
        return ParseFault::BadCrc;
    // The data is unpacked only after the CRC has matched, so BadPacking means that the bytes came
    // as they were summed but were packed wrongly.
    if (!UnpackSevenBit(fields.subspan(HbsHeadSize, packedSize), count, message.Data))
        return ParseFault::BadPacking;
    return ParseFault::None;
}

ParseFault ParseFields(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> fields,
                       TransferMessage& message) {
    switch (message.Act) {
    case Action::Sbs:
    case Action::Err:
        return ParseCode(fields, message);
    case Action::Ipr:
    case Action::Ips:
        return ParseParameter(fields, message);
    case Action::Hbs:
        return ParsePacket(bytes, fields, message);
    case Action::Hbr:
    case Action::Ack:
    case Action::Rjc:
    case Action::Ess:
    case Action::Ebs:
        break;
    }
    // The remaining actions carry an address and nothing else, so their fields are exactly four
    // bytes.
    if (const ParseFault fault = ExactSize(fields, AddressSize); fault != ParseFault::None)
        return fault;
    message.Address = AddressAt(fields);
    return ParseFault::None;
}

} // namespace

// The order of the checks decides which fault is reported. The frame and the ID come before any
// length, so an overlong message of another device gives OtherId, which a session passes over, and
// not TooLong.
ParsedMessage ParseTransferMessage(std::span<const std::uint8_t> bytes) {
    ParsedMessage parsed;
    const auto fail = [&parsed](ParseFault fault) {
        parsed.Fault = fault;
        return parsed;
    };
    if (bytes.size() < 2 || bytes.front() != Status::Sysex || bytes.back() != SysExEnd)
        return fail(ParseFault::NotFramed);
    const auto inner = bytes.subspan(1, bytes.size() - 2);
    for (std::uint8_t byte : inner)
        if (byte > MaxMidiData)
            return fail(ParseFault::NotFramed);
    // Compares only the bytes that are there: F0 44 F7 agrees as far as it goes and is then
    // reported as Truncated, not as another device's.
    for (std::size_t i = 0; i < IdSize && i < inner.size(); ++i)
        if (inner[i] != Id[i])
            return fail(ParseFault::OtherId);
    if (bytes.size() > MaxMessageSize)
        return fail(ParseFault::TooLong);
    // From here on the message has at least seven bytes, so the action can be read and the field
    // span below is at worst empty.
    if (bytes.size() < FrameSize)
        return fail(ParseFault::Truncated);
    if (!IsAction(bytes[ActionAt]))
        return fail(ParseFault::UnknownAction);
    // Set before the fields are parsed, so a message with damaged fields can still be named by its
    // action.
    parsed.ActionKnown = true;
    parsed.Message.Act = static_cast<Action>(bytes[ActionAt]);
    parsed.Fault = ParseFields(bytes, bytes.subspan(FieldsAt, bytes.size() - FrameSize), parsed.Message);
    return parsed;
}

// Checks nothing itself: the caller keeps the numbers, the data bytes and the packet size within
// their limits, or the result is a message that ParseTransferMessage refuses.
std::vector<std::uint8_t> BuildTransferMessage(const TransferMessage& message) {
    Bytes bytes = Head(message.Act);
    switch (message.Act) {
    case Action::Sbs:
    case Action::Err:
        bytes.push_back(message.Code);
        break;
    case Action::Ipr:
    case Action::Ips:
        PutParameter(bytes, message.Parameter);
        // The value goes out as it stands, so its bytes must be below 0x80 and Parameter.Length
        // must already be its size less one; neither is worked out here.
        if (message.Act == Action::Ips)
            bytes.insert(bytes.end(), message.Data.begin(), message.Data.end());
        break;
    case Action::Hbs: {
        PutAddress(bytes, message.Address);
        PutNumber(bytes, static_cast<std::uint16_t>(message.Data.size()));
        const Bytes packed = PackSevenBit(message.Data);
        bytes.insert(bytes.end(), packed.begin(), packed.end());
        // At this point bytes holds everything but the CRC and F7, so leaving out F0 gives the
        // same range that ParsePacket covers. Anything appended earlier or later would change the
        // sum.
        const std::uint32_t crc = Crc32(std::span(bytes).subspan(1));
        const std::uint8_t crcBytes[CrcSize] = {
            static_cast<std::uint8_t>(crc), static_cast<std::uint8_t>(crc >> 8),
            static_cast<std::uint8_t>(crc >> 16), static_cast<std::uint8_t>(crc >> 24)};
        const Bytes packedCrc = PackSevenBit(crcBytes);
        bytes.insert(bytes.end(), packedCrc.begin(), packedCrc.end());
        break;
    }
    case Action::Hbr:
    case Action::Ack:
    case Action::Rjc:
    case Action::Ess:
    case Action::Ebs:
        PutAddress(bytes, message.Address);
        break;
    }
    bytes.push_back(SysExEnd);
    return bytes;
}

std::vector<std::uint8_t> SbsMessage(BulkKind kind) {
    TransferMessage message;
    message.Act = Action::Sbs;
    message.Code = static_cast<std::uint8_t>(kind);
    return BuildTransferMessage(message);
}

std::vector<std::uint8_t> ErrMessage(ErrReason reason) {
    TransferMessage message;
    message.Act = Action::Err;
    message.Code = static_cast<std::uint8_t>(reason);
    return BuildTransferMessage(message);
}

// Meant for the actions that carry only an address; for another action the address would be
// dropped and default fields sent.
std::vector<std::uint8_t> SetMessage(Action act, SetAddress address) {
    TransferMessage message;
    message.Act = act;
    message.Address = address;
    return BuildTransferMessage(message);
}

std::vector<std::uint8_t> HbsMessage(SetAddress address, std::span<const std::uint8_t> data) {
    TransferMessage message;
    message.Act = Action::Hbs;
    message.Address = address;
    message.Data.assign(data.begin(), data.end());
    return BuildTransferMessage(message);
}

std::vector<std::uint8_t> IprMessage(const ParameterAddress& parameter) {
    TransferMessage message;
    message.Act = Action::Ipr;
    message.Parameter = parameter;
    return BuildTransferMessage(message);
}

std::vector<std::uint8_t> IpsMessage(const ParameterAddress& parameter, std::span<const std::uint8_t> value) {
    TransferMessage message;
    message.Act = Action::Ips;
    message.Parameter = parameter;
    message.Data.assign(value.begin(), value.end());
    return BuildTransferMessage(message);
}

// Takes the raw byte, as TransferMessage keeps it in Code, and the switch handles values outside
// the enum.
const char* ErrReasonName(std::uint8_t code) {
    switch (static_cast<ErrReason>(code)) {
    case ErrReason::TimeOut:
        return "time-out";
    case ErrReason::Format:
        return "format";
    case ErrReason::Crc:
        return "CRC";
    }
    return "?";
}

const char* ActionName(Action act) {
    switch (act) {
    case Action::Ipr:
        return "IPR";
    case Action::Ips:
        return "IPS";
    case Action::Hbr:
        return "HBR";
    case Action::Hbs:
        return "HBS";
    case Action::Sbs:
        return "SBS";
    case Action::Ack:
        return "ACK";
    case Action::Rjc:
        return "RJC";
    case Action::Ess:
        return "ESS";
    case Action::Ebs:
        return "EBS";
    case Action::Err:
        return "ERR";
    }
    return "?";
}

// Each text must read well both after "a message with" and in brackets after an action's name, the
// two ways DescribeMessage uses it.
const char* ParseFaultText(ParseFault fault) {
    switch (fault) {
    case ParseFault::None:
        return "no fault";
    case ParseFault::NotFramed:
        return "no F0 ... F7 frame";
    case ParseFault::OtherId:
        return "another device's ID";
    case ParseFault::Truncated:
        return "its end cut off";
    case ParseFault::UnknownAction:
        return "an unknown action";
    case ParseFault::WrongLength:
        return "a wrong length";
    case ParseFault::BadCode:
        return "an unknown code";
    case ParseFault::BadCrc:
        return "a wrong CRC";
    case ParseFault::BadPacking:
        return "packed bits out of place";
    case ParseFault::TooLong:
        return "more than 256 bytes";
    }
    return "?";
}

std::string DescribeMessage(std::span<const std::uint8_t> bytes) {
    const ParsedMessage parsed = ParseTransferMessage(bytes);
    const TransferMessage& m = parsed.Message;
    if (!parsed.Ok()) {
        // Act has a default value of ACK, so it may be named only when ActionKnown is set. An ACK
        // without its address gives "a damaged ACK (its end cut off), 7 bytes"; action 0x02 gives
        // "a message with an unknown action, 7 bytes".
        if (parsed.ActionKnown)
            return Format("a damaged %s (%s), %zu bytes", ActionName(m.Act), ParseFaultText(parsed.Fault),
                          bytes.size());
        return Format("a message with %s, %zu bytes", ParseFaultText(parsed.Fault), bytes.size());
    }
    const std::string address = Format("category %u, memory %u, set %u", unsigned{m.Address.Category},
                                       unsigned{m.Address.Memory}, unsigned{m.Address.Set});
    switch (m.Act) {
    case Action::Sbs:
        // The parser lets only the two defined kinds through, so whatever is not an upload is a
        // download.
        return m.Code == static_cast<std::uint8_t>(BulkKind::Upload) ? "SBS (upload)" : "SBS (download)";
    case Action::Err:
        return Format("ERR (%s)", ErrReasonName(m.Code));
    case Action::Hbs:
        return Format("HBS of %zu %s for %s", m.Data.size(), m.Data.size() == 1 ? "byte" : "bytes",
                      address.c_str());
    case Action::Ipr:
    case Action::Ips:
        return Format("%s of parameter %u for %s", ActionName(m.Act), unsigned{m.Parameter.Parameter},
                      address.c_str());
    case Action::Hbr:
    case Action::Ack:
    case Action::Rjc:
    case Action::Ess:
    case Action::Ebs:
        break;
    }
    return Format("%s for %s", ActionName(m.Act), address.c_str());
}

} // namespace vorelin
