#pragma once
// The keyboard's System Exclusive messages: F0, the maker's ID 44, the model family 19 01, the
// device 7F, the action, its fields, F7. Numbers of two bytes go low byte first (b0 + 128 x b1).
// Building gives exactly the bytes of one message; parsing is strict: the frame, the ID, every
// length and, in a packet, the CRC and the packing must be right.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vorelin {

namespace TransferFormat {
constexpr std::uint8_t SysExEnd = 0xF7;
constexpr std::uint8_t MakerId = 0x44;
constexpr std::uint8_t FamilyHigh = 0x19; // the model family that the 12-element keyboards share
constexpr std::uint8_t FamilyLow = 0x01;
constexpr std::uint8_t Device = 0x7F; // the only device number to use
constexpr std::size_t ActionAt = 5;   // after F0 and the four bytes of the ID
constexpr std::size_t FieldsAt = 6;
constexpr std::size_t FrameSize = FieldsAt + 1; // up to the action, and F7
constexpr std::size_t AddressSize = 4;          // cat mem pset(2)
constexpr std::size_t ParameterSize = 18;       // cat mem pset(2) blk(4 x 2) prm(2) idx(2) len(2)
constexpr std::size_t BlockCount = 4;
constexpr std::size_t LengthSize = 2;
constexpr std::size_t CodeSize = 1; // SBS's kind, ERR's reason
constexpr std::size_t CrcSize = 4;
constexpr std::size_t PackedCrcSize = 5;
constexpr std::size_t MaxPacketData = 128;  // file bytes in one packet
constexpr std::size_t MaxMessageSize = 256; // bytes of one message, F0 to F7
constexpr std::uint16_t MaxNumber = 0x3FFF; // what two 7-bit bytes can hold
} // namespace TransferFormat

enum class Action : std::uint8_t {
    Ipr = 0x00, // ask for one parameter
    Ips = 0x01, // one parameter's value
    Hbr = 0x04, // ask for a whole parameter set (download)
    Hbs = 0x05, // one packet of a parameter set's bytes
    Sbs = 0x08, // start a bulk session
    Ack = 0x0A, // packet or request accepted
    Rjc = 0x0B, // reject
    Ess = 0x0D, // end of one parameter set
    Ebs = 0x0E, // end of the bulk session
    Err = 0x0F, // the packet was not taken; the sender sends it again
};

// What a bulk session carries, SBS's one byte.
enum class BulkKind : std::uint8_t {
    Download = 0x02, // a session of HBR
    Upload = 0x03,   // a session of HBS
};

// Why a packet was not taken, ERR's one byte.
enum class ErrReason : std::uint8_t {
    TimeOut = 0x00,
    Format = 0x01,
    Crc = 0x02,
};

// Category, memory and parameter set.
struct SetAddress {
    std::uint8_t Category = 0;
    std::uint8_t Memory = 0;
    std::uint16_t Set = 0;

    bool operator==(const SetAddress&) const = default;
};

// One parameter of a set, as IPR and IPS name it; Length is the value's length - 1.
struct ParameterAddress {
    SetAddress Set;
    std::array<std::uint16_t, TransferFormat::BlockCount> Blocks{};
    std::uint16_t Parameter = 0;
    std::uint16_t Index = 0;
    std::uint16_t Length = 0;

    bool operator==(const ParameterAddress&) const = default;
};

// A message as its fields; which of them an action uses is said beside each.
struct TransferMessage {
    Action Act = Action::Ack;
    SetAddress Address;             // all but SBS and ERR (IPR and IPS: Parameter.Set)
    ParameterAddress Parameter;     // IPR, IPS
    std::uint8_t Code = 0;          // SBS: BulkKind; ERR: ErrReason
    std::vector<std::uint8_t> Data; // IPS: the value as sent; HBS: the file bytes, unpacked
};

enum class ParseFault {
    None,
    NotFramed,     // not F0 ... F7, or a status byte inside
    OtherId,       // another maker, model family or device: not for us, to be ignored
    Truncated,     // ends before the action or its fields
    UnknownAction, // an action byte of none of the messages
    WrongLength,   // fields longer or shorter than the action's, or a packet over 128 bytes
    BadCode,       // SBS's kind or ERR's reason is none of the defined ones
    BadCrc,        // a packet whose CRC does not match its bytes
    BadPacking,    // a packed byte's unused bits are set
    TooLong,       // over 256 bytes
};

struct ParsedMessage {
    ParseFault Fault = ParseFault::None;
    bool ActionKnown = false; // Message.Act holds the action even when a later check failed
    TransferMessage Message;

    bool Ok() const { return Fault == ParseFault::None; }
};

ParsedMessage ParseTransferMessage(std::span<const std::uint8_t> bytes);

// The bytes of message. Its numbers must fit two 7-bit bytes, and an HBS's data 128 bytes.
std::vector<std::uint8_t> BuildTransferMessage(const TransferMessage& message);

// The messages a session sends, built.
std::vector<std::uint8_t> SbsMessage(BulkKind kind);
std::vector<std::uint8_t> ErrMessage(ErrReason reason);
// ACK, RJC, ESS, EBS and HBR: the action and the set.
std::vector<std::uint8_t> SetMessage(Action act, SetAddress address);
std::vector<std::uint8_t> HbsMessage(SetAddress address, std::span<const std::uint8_t> data);
std::vector<std::uint8_t> IprMessage(const ParameterAddress& parameter);
std::vector<std::uint8_t> IpsMessage(const ParameterAddress& parameter, std::span<const std::uint8_t> value);

// "ACK", "HBS" ...; "?" for a byte of no action.
const char* ActionName(Action act);
// "time-out", "format", "CRC" for ERR's byte; "?" for another.
const char* ErrReasonName(std::uint8_t reason);
// What is wrong, as a noun phrase: "a wrong CRC", "its end cut off" ...
const char* ParseFaultText(ParseFault fault);
// What came, for a message that tells the user what the keyboard answered: "ACK for category
// 30, memory 1, set 5", "ERR (CRC)", "a damaged HBS (a wrong CRC), 165 bytes".
std::string DescribeMessage(std::span<const std::uint8_t> bytes);

} // namespace vorelin
