// The keyboard's messages: built byte for byte as laid out by hand from the protocol's table,
// read back field for field, and every kind of damage refused with its own fault.
#include "transfer/TransferMessages.h"
#include "transfer/SevenBitPacking.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vorelin {
namespace {

using Bytes = std::vector<std::uint8_t>;

// User rhythm 300 is set 6, as the sets count from rhythm 294.
constexpr SetAddress Rhythm300{30, 1, 6};
// 128 file bytes are 1024 bits, which at 7 to a MIDI byte need 147 bytes (146 hold only 1022). The
// CRC's 32 bits need 5 in the same way.
constexpr std::size_t FullPacketSize = 165; // 12 of head, 147 of data, 5 of CRC, F7

// HBS of the one byte 'A' for category 30, memory 1, set 0. The CRC is zlib's of the bytes from
// 44 to the packed data, F1321FC4, sent low byte first (C4 1F 32 F1) packed into five bytes.
const Bytes HandLaidPacket = {0xF0, 0x44, 0x19, 0x01, 0x7F, 0x05, // frame, ID, HBS
                              0x1E, 0x01, 0x00, 0x00,             // category 30, memory 1, set 0
                              0x01, 0x00,                         // one file byte
                              0x41, 0x00,                         // 'A', packed
                              0x44, 0x3F, 0x48, 0x09, 0x0F,       // CRC
                              0xF7};

// IPR of the model name: category 0, memory 3, set 0, blocks 0, parameter 0, index 0, 14 bytes.
const Bytes HandLaidModelNameRequest = {0xF0, 0x44, 0x19, 0x01, 0x7F, 0x00, 0x00, 0x03, 0x00,
                                        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                        0x00, 0x00, 0x00, 0x00, 0x0D, 0x00, 0xF7};

// The Length field holds one less than the number of bytes: 13 stands for the 14 bytes of the name
// and goes out as 0D 00 at the end of the request. The fields not set here keep their defaults,
// which have to be zero to match the request laid out by hand.
ParameterAddress ModelName() {
    ParameterAddress address;
    address.Set = {0, 3, 0};
    address.Length = 13;
    return address;
}

// The expected bytes are written out rather than read back through the parser, so a mistake shared
// by builder and parser can't cancel itself out.
TEST(TransferMessages, BuiltAsTheTableLaysThemOut) {
    struct Case {
        const char* Name;
        Bytes Built;
        Bytes Expected;
    };
    const Case cases[] = {
        {"SBS upload", SbsMessage(BulkKind::Upload), {0xF0, 0x44, 0x19, 0x01, 0x7F, 0x08, 0x03, 0xF7}},
        {"SBS download", SbsMessage(BulkKind::Download), {0xF0, 0x44, 0x19, 0x01, 0x7F, 0x08, 0x02, 0xF7}},
        {"ACK",
         SetMessage(Action::Ack, Rhythm300),
         {0xF0, 0x44, 0x19, 0x01, 0x7F, 0x0A, 0x1E, 0x01, 0x06, 0x00, 0xF7}},
        // Set 200 = 0x48 + 128 x 1: the low byte first.
        {"ESS",
         SetMessage(Action::Ess, {30, 1, 200}),
         {0xF0, 0x44, 0x19, 0x01, 0x7F, 0x0D, 0x1E, 0x01, 0x48, 0x01, 0xF7}},
        {"EBS",
         SetMessage(Action::Ebs, Rhythm300),
         {0xF0, 0x44, 0x19, 0x01, 0x7F, 0x0E, 0x1E, 0x01, 0x06, 0x00, 0xF7}},
        {"HBR",
         SetMessage(Action::Hbr, Rhythm300),
         {0xF0, 0x44, 0x19, 0x01, 0x7F, 0x04, 0x1E, 0x01, 0x06, 0x00, 0xF7}},
        {"ERR", ErrMessage(ErrReason::Crc), {0xF0, 0x44, 0x19, 0x01, 0x7F, 0x0F, 0x02, 0xF7}},
        {"HBS", HbsMessage({30, 1, 0}, Bytes{0x41}), HandLaidPacket},
        {"IPR", IprMessage(ModelName()), HandLaidModelNameRequest},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.Built, c.Expected) << c.Name;
}

TEST(TransferMessages, PacketSizesAreThoseOfTheDescription) {
    EXPECT_EQ(HbsMessage(Rhythm300, Bytes(128, 0xAB)).size(), FullPacketSize);
    // 33 bytes are 264 bits and need 38 MIDI bytes, since 37 hold only 259; the whole packet is 56
    // bytes. A last packet shorter than 128 bytes is therefore not padded to full size.
    EXPECT_EQ(HbsMessage(Rhythm300, Bytes(33, 0xAB)).size(), 12u + 38u + 5u + 1u);
}

TEST(TransferMessages, ParsedBackFieldForField) {
    // The first packet comes from the hand-laid bytes, so the parser is tested here without
    // relying on HbsMessage.
    const ParsedMessage packet = ParseTransferMessage(HandLaidPacket);
    ASSERT_TRUE(packet.Ok()) << ParseFaultText(packet.Fault);
    EXPECT_EQ(packet.Message.Act, Action::Hbs);
    EXPECT_EQ(packet.Message.Address, (SetAddress{30, 1, 0}));
    EXPECT_EQ(packet.Message.Data, Bytes{0x41});

    // The values run from 255 down to 128, so each byte has its top bit set. That is the bit
    // packing moves into a neighbouring MIDI byte, and losing it anywhere changes the data.
    Bytes file(128);
    for (std::size_t i = 0; i < file.size(); ++i)
        file[i] = static_cast<std::uint8_t>(255 - i);
    const ParsedMessage full = ParseTransferMessage(HbsMessage({30, 1, 49}, file));
    ASSERT_TRUE(full.Ok());
    EXPECT_EQ(full.Message.Data, file);
    EXPECT_EQ(full.Message.Address.Set, 49);

    const ParsedMessage request = ParseTransferMessage(HandLaidModelNameRequest);
    ASSERT_TRUE(request.Ok());
    EXPECT_EQ(request.Message.Act, Action::Ipr);
    EXPECT_EQ(request.Message.Parameter, ModelName());

    // The name fills all 14 bytes, and its closing spaces must come back as well: the parser
    // returns the value as sent and does not trim it.
    const Bytes name = {'S', 'T', 'A', 'N', 'D', '-', 'I', 'N', ' ', 'K', 'B', 'D', ' ', ' '};
    const ParsedMessage value = ParseTransferMessage(IpsMessage(ModelName(), name));
    ASSERT_TRUE(value.Ok());
    EXPECT_EQ(value.Message.Data, name);

    const ParsedMessage err = ParseTransferMessage(ErrMessage(ErrReason::Format));
    ASSERT_TRUE(err.Ok());
    EXPECT_EQ(err.Message.Code, 0x01);
    // Set 200 does not fit in 7 bits, so the parser has to join two bytes again: 48 hex is 72,
    // plus 128 x 1. Reading the low byte alone would give set 72.
    const ParsedMessage ess = ParseTransferMessage(SetMessage(Action::Ess, {30, 1, 200}));
    ASSERT_TRUE(ess.Ok());
    EXPECT_EQ(ess.Message.Address, (SetAddress{30, 1, 200}));
}

// A copy of message changed by change.
Bytes Changed(Bytes message, const std::function<void(Bytes&)>& change) {
    change(message);
    return message;
}

// A packet whose CRC is right for bytes that packing never makes.
Bytes PacketWithStrayBit() {
    // The 12 bytes of head are kept as they are, so the length still says one file byte and the
    // two packed bytes added below are the right number for it.
    Bytes packet(HandLaidPacket.begin(), HandLaidPacket.begin() + 12);
    packet.push_back(0x41);
    packet.push_back(0x02); // 'A' has one bit in the second byte; bit 1 is unused
    // The CRC leaves out F0 and runs from 44 to the last packed byte. It is taken after the stray
    // bit is in, so the CRC test passes and only the packing can be at fault.
    const std::uint32_t crc = Crc32(std::span(packet).subspan(1));
    // Low byte first, as in the hand-laid packet; in the other order the message would be refused
    // as BadCrc and never reach the packing test.
    const Bytes crcBytes = {static_cast<std::uint8_t>(crc), static_cast<std::uint8_t>(crc >> 8),
                            static_cast<std::uint8_t>(crc >> 16), static_cast<std::uint8_t>(crc >> 24)};
    for (std::uint8_t byte : PackSevenBit(crcBytes))
        packet.push_back(byte);
    packet.push_back(0xF7);
    return packet;
}

// Some of these messages break more than one rule, so the table also fixes which test comes first.
// Framing goes before the ID, and the CRC before the packing.
TEST(TransferMessages, EveryKindOfDamageIsRefused) {
    const Bytes ack = SetMessage(Action::Ack, Rhythm300);
    struct Case {
        const char* Damage;
        Bytes Message;
        ParseFault Fault;
    };
    // Some rows rest on sizes. With length 2 the packet needs 3 packed bytes and has 2, hence
    // Truncated. The fifth CRC byte carries only 4 bits, so 40 hex sets one that is unused. The
    // IPS is 39 bytes long, and 218 more make 257, one over the limit; TooLong is expected
    // although its value is also longer than its length says.
    const Case cases[] = {
        {"nothing", {}, ParseFault::NotFramed},
        {"no F7", Changed(ack, [](Bytes& m) { m.pop_back(); }), ParseFault::NotFramed},
        {"no F0", Changed(ack, [](Bytes& m) { m.erase(m.begin()); }), ParseFault::NotFramed},
        {"a status byte inside", Changed(ack, [](Bytes& m) { m[7] = 0x90; }), ParseFault::NotFramed},
        {"another maker", Changed(ack, [](Bytes& m) { m[1] = 0x43; }), ParseFault::OtherId},
        {"another model family", Changed(ack, [](Bytes& m) { m[3] = 0x02; }), ParseFault::OtherId},
        {"another device", Changed(ack, [](Bytes& m) { m[4] = 0x10; }), ParseFault::OtherId},
        {"a universal message", {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}, ParseFault::OtherId},
        {"no action", {0xF0, 0x44, 0x19, 0x01, 0x7F, 0xF7}, ParseFault::Truncated},
        {"an unknown action", Changed(ack, [](Bytes& m) { m[5] = 0x03; }), ParseFault::UnknownAction},
        {"an ACK one byte short", Changed(ack, [](Bytes& m) { m.erase(m.end() - 2); }),
         ParseFault::Truncated},
        {"an ACK one byte over", Changed(ack, [](Bytes& m) { m.insert(m.end() - 1, 0x00); }),
         ParseFault::WrongLength},
        {"an SBS of kind 1", {0xF0, 0x44, 0x19, 0x01, 0x7F, 0x08, 0x01, 0xF7}, ParseFault::BadCode},
        {"an SBS without its kind", {0xF0, 0x44, 0x19, 0x01, 0x7F, 0x08, 0xF7}, ParseFault::Truncated},
        {"an ERR of reason 3", {0xF0, 0x44, 0x19, 0x01, 0x7F, 0x0F, 0x03, 0xF7}, ParseFault::BadCode},
        {"a packet cut in its head",
         Changed(HandLaidPacket, [](Bytes& m) { m.erase(m.begin() + 10, m.end() - 1); }),
         ParseFault::Truncated},
        {"a packet whose length says 2", Changed(HandLaidPacket, [](Bytes& m) { m[10] = 0x02; }),
         ParseFault::Truncated},
        {"a packet whose length says 0", Changed(HandLaidPacket, [](Bytes& m) { m[10] = 0x00; }),
         ParseFault::WrongLength},
        {"a packet of 129 bytes",
         Changed(HbsMessage(Rhythm300, Bytes(128, 0)),
                 [](Bytes& m) {
                     // The length is low byte first, 7 bits to a byte: 1 + 128 x 1 = 129. That
                     // many bytes would need 148 packed bytes and only 147 are there, so
                     // WrongLength shows that the limit of 128 is tested before the data is
                     // measured; otherwise this would be Truncated.
                     m[10] = 0x01;
                     m[11] = 0x01;
                 }),
         ParseFault::WrongLength},
        {"a packet with a byte of data changed", Changed(HandLaidPacket, [](Bytes& m) { m[12] = 0x42; }),
         ParseFault::BadCrc},
        {"a packet with its set changed", Changed(HandLaidPacket, [](Bytes& m) { m[8] = 0x01; }),
         ParseFault::BadCrc},
        {"a packet with a byte of its CRC changed", Changed(HandLaidPacket, [](Bytes& m) { m[16] ^= 0x01; }),
         ParseFault::BadCrc},
        {"a packet with an unused bit of its CRC set",
         Changed(HandLaidPacket, [](Bytes& m) { m[18] |= 0x40; }), ParseFault::BadCrc},
        {"a packet with an unused bit of its data set", PacketWithStrayBit(), ParseFault::BadPacking},
        {"an IPR one byte short", Changed(HandLaidModelNameRequest, [](Bytes& m) { m.erase(m.end() - 2); }),
         ParseFault::Truncated},
        {"an IPS with a value shorter than its length",
         Changed(IpsMessage(ModelName(), Bytes(14, 'A')), [](Bytes& m) { m.erase(m.end() - 2); }),
         ParseFault::Truncated},
        {"an IPS with a value longer than its length",
         Changed(IpsMessage(ModelName(), Bytes(14, 'A')), [](Bytes& m) { m.insert(m.end() - 1, 'A'); }),
         ParseFault::WrongLength},
        {"257 bytes",
         Changed(IpsMessage(ModelName(), Bytes(14, 'A')), [](Bytes& m) { m.insert(m.end() - 1, 218, 'A'); }),
         ParseFault::TooLong},
    };
    for (const Case& c : cases) {
        const ParsedMessage parsed = ParseTransferMessage(c.Message);
        // The fault itself is compared, not just Ok(), because a message refused for the wrong
        // reason would hide a missing test.
        EXPECT_EQ(parsed.Fault, c.Fault) << c.Damage << ": " << ParseFaultText(parsed.Fault);
    }
}

TEST(TransferMessages, DescribedForTheUser) {
    EXPECT_EQ(DescribeMessage(SetMessage(Action::Ack, Rhythm300)), "ACK for category 30, memory 1, set 6");
    EXPECT_EQ(DescribeMessage(ErrMessage(ErrReason::Crc)), "ERR (CRC)");
    // The count is of file bytes after unpacking, not of the two packed bytes or the 20 of the
    // message, and one byte takes the singular.
    EXPECT_EQ(DescribeMessage(HandLaidPacket), "HBS of 1 byte for category 30, memory 1, set 0");
    // A damaged message is still named by its action, but its address and data are left out, since
    // a wrong CRC means they can't be relied on. The size given here is that of the whole message,
    // F0 and F7 included.
    EXPECT_EQ(DescribeMessage(Changed(HandLaidPacket, [](Bytes& m) { m[12] = 0x42; })),
              "a damaged HBS (a wrong CRC), 20 bytes");
    EXPECT_EQ(DescribeMessage(Bytes{0xF0, 0x44, 0x19, 0x01, 0x7F, 0x03, 0xF7}),
              "a message with an unknown action, 7 bytes");
}

} // namespace
} // namespace vorelin
