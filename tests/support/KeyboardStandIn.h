#pragma once
// A keyboard of the 12-element generation as the transfer protocol describes it, for the tests
// (and for anything that wants a keyboard at the end of a port): it answers SBS, checks every
// packet's CRC and length and answers ACK or ERR, keeps the bytes of each user rhythm, serves them
// back to HBR packet by packet, and answers IPR for its model name and firmware version. Faults
// can be injected: no answer, ERR, RJC, and a wrong CRC in its own packets.
//
// It is the computer's port to the keyboard (SendSysEx is a message arriving at the keyboard) and
// answers at once through the port it is given back to the computer, so it runs in-process on
// every system.
#include "platform/Clock.h"
#include "platform/SysExPort.h"
#include "transfer/TransferMessages.h"

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace vorelin::testing {

using SysExBytes = std::vector<std::uint8_t>;

// The way back to the computer in-process: every message kept until taken.
class SysExQueue : public SysExPort {
public:
    bool SendSysEx(std::span<const std::uint8_t> message) override {
        if (Refuse)
            return false;
        Messages.emplace_back(message.begin(), message.end());
        return true;
    }
    std::vector<SysExBytes> Take() {
        std::vector<SysExBytes> taken;
        taken.swap(Messages);
        return taken;
    }

    std::vector<SysExBytes> Messages;
    bool Refuse = false; // the port takes nothing
};

enum class StandInFault {
    NoAnswer, // the message is taken in silence, and nothing is done with it
    Err,      // answered ERR (CRC) instead of being taken
    Reject,   // answered RJC instead of being taken
    BadCrc,   // a packet the keyboard sends goes out with a wrong CRC (counted among the packets it sends)
};

class KeyboardStandIn : public SysExPort {
public:
    KeyboardStandIn(SysExPort& toComputer, Clock& clock) : m_toComputer(toComputer), m_clock(clock) {}

    // A message from the computer.
    bool SendSysEx(std::span<const std::uint8_t> message) override;

    // The fault for the at-th (from 0) message of action act that arrives, and for the times - 1
    // after it; for BadCrc, the at-th HBS packet that the keyboard sends, resends counted too.
    void Inject(StandInFault fault, Action act, int at = 0, int times = 1);

    bool InSession() const { return m_mode != Mode::Idle; }

    struct Heard {
        std::int64_t AtMs = 0;
        SysExBytes Message;
    };

    std::map<int, SysExBytes> Slots; // the bytes of each user rhythm, by its number (294..343)
    std::string ModelName = "STAND-IN KBD";
    std::string Firmware = "0108 ";
    std::vector<Heard> HeardMessages; // every message from the computer, with its time
    std::vector<SysExBytes> Answers;  // every message the keyboard sent, in order
    std::size_t PacketsSent = 0;      // HBS packets it sent, resends counted

private:
    enum class Mode { Idle, Receiving, Sending };
    struct Fault {
        StandInFault Kind;
        Action Act;
        int From;
        int Until;
    };

    bool Faulty(StandInFault kind, Action act, int index) const;
    void Answer(SysExBytes message);
    void TakePacket(const TransferMessage& packet);
    void Serve(const TransferMessage& request);
    void SendPacket();
    void AnswerParameter(const TransferMessage& request);

    SysExPort& m_toComputer;
    Clock& m_clock;
    std::vector<Fault> m_faults;
    std::map<Action, int> m_arrived; // messages of each action so far
    Mode m_mode = Mode::Idle;
    bool m_setOpen = false;     // a set is being received or sent
    SetAddress m_set;           // that set
    SysExBytes m_setBytes;      // received so far, or being sent
    std::size_t m_nextByte = 0; // of the packet being sent
    std::size_t m_packetSize = 0;
};

} // namespace vorelin::testing
