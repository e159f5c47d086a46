// Whole messages out of what a MIDI input gives: pieces of any size, bytes between messages,
// real-time bytes inside them, and messages broken off or too long for the keyboard.
#include "transfer/SysExFramer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace vorelin {
namespace {

using Bytes = std::vector<std::uint8_t>;

const Bytes Ack = {0xF0, 0x44, 0x19, 0x01, 0x7F, 0x0A, 0x1E, 0x01, 0x06, 0x00, 0xF7};
const Bytes Err = {0xF0, 0x44, 0x19, 0x01, 0x7F, 0x0F, 0x02, 0xF7};

// One framer takes all the pieces of a case, so a message begun in one piece must be held until a
// later Feed brings its F7. It is new for each call, so a half message can't leak into the next
// case.
std::vector<Bytes> Framed(const std::vector<Bytes>& pieces) {
    SysExFramer framer;
    std::vector<Bytes> messages;
    for (const Bytes& piece : pieces)
        framer.Feed(piece, messages);
    return messages;
}

// Puts the parts into a single piece, so the framer has to go on after a finished or dropped
// message within the same Feed.
Bytes Joined(std::initializer_list<Bytes> parts) {
    Bytes joined;
    for (const Bytes& part : parts)
        joined.insert(joined.end(), part.begin(), part.end());
    return joined;
}

TEST(TransferFramer, FindsWholeMessagesInAnyPieces) {
    struct Case {
        const char* Name;
        std::vector<Bytes> Pieces;
        std::vector<Bytes> Messages;
    };
    // One byte over the limit, with F0 and F7 in place and valid data bytes between, so that
    // length is its only fault.
    const Bytes tooLong = [] {
        Bytes message(257, 0x00);
        message.front() = 0xF0;
        message.back() = 0xF7;
        return message;
    }();
    // The limit of 256 counts F0 and F7 too, which leaves room for 254 bytes between them.
    const Bytes longest = [] {
        Bytes message(256, 0x00);
        message.front() = 0xF0;
        message.back() = 0xF7;
        return message;
    }();
    // Inside a message F8 and FE are left out and the message goes on, while 90 or a second F0
    // discards what was gathered. The Err that follows a broken message shows that the framer
    // recovers.
    const Case cases[] = {
        {"one message", {Ack}, {Ack}},
        {"two in one piece", {Joined({Ack, Err})}, {Ack, Err}},
        {"one byte at a time",
         [] {
             std::vector<Bytes> pieces;
             for (std::uint8_t byte : Ack)
                 pieces.push_back({byte});
             return pieces;
         }(),
         {Ack}},
        {"split across pieces",
         {Bytes(Ack.begin(), Ack.begin() + 4), Bytes(Ack.begin() + 4, Ack.end())},
         {Ack}},
        {"notes and bytes between messages",
         {Joined({{0x90, 0x3C, 0x64}, Ack, {0x12, 0x80, 0x3C, 0x00}, Err})},
         {Ack, Err}},
        {"a clock byte and active sensing inside",
         {Joined({Bytes(Ack.begin(), Ack.begin() + 5),
                  {0xF8},
                  Bytes(Ack.begin() + 5, Ack.end() - 1),
                  {0xFE, 0xF7}})},
         {Ack}},
        {"broken off by a note",
         {Joined({Bytes(Ack.begin(), Ack.begin() + 6), {0x90, 0x3C, 0x64}, Err})},
         {Err}},
        {"broken off by another F0", {Joined({Bytes(Ack.begin(), Ack.begin() + 6), Err})}, {Err}},
        {"an F7 alone", {{0xF7}, Ack}, {Ack}},
        {"the longest message", {longest}, {longest}},
        {"one byte longer, dropped", {Joined({tooLong, Err})}, {Err}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Framed(c.Pieces), c.Messages) << c.Name;
}

} // namespace
} // namespace vorelin
