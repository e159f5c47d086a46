#pragma once
// One exchange with a keyboard as a state machine: it is told what came (OnMessage) and what time
// it is (OnTime), and answers with the messages to send now. It keeps no clock, port or thread, so
// the same session runs on a MIDI port in the program and on a hand-moved clock in the tests.
//
// What every session shares lives here: waiting for an answer no longer than AnswerWaitMs, sending
// a message again when the keyboard answers ERR (MaxTries sends in all), failing on RJC or on any
// answer but the expected one, and ending. Once a bulk session has begun, any end (success,
// failure or cancel) first sends the session's end messages, each followed by EndPauseMs, and only
// then is the session done and the port may be closed.
#include "transfer/TransferMessages.h"

#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <vector>

namespace vorelin {

namespace TransferTiming {
constexpr std::int64_t AnswerWaitMs = 4000; // what has been used on the keyboards themselves
constexpr std::int64_t EndPauseMs = 300;    // after ESS and after EBS, which no answer follows
constexpr int MaxTries = 3;                 // sends of one message, or copies of one packet received
constexpr std::int64_t NoTime = std::numeric_limits<std::int64_t>::max();
} // namespace TransferTiming

using SysExMessages = std::vector<std::vector<std::uint8_t>>;

enum class SessionState {
    NotStarted,
    Running, // waiting for the keyboard
    Ending,  // sending the end messages and pausing after each
    Done,    // nothing more to send: the port may be closed
};

enum class SessionResult { Pending, Succeeded, Failed, Cancelled };

class TransferSession {
public:
    virtual ~TransferSession() = default;

    // Each returns the messages to send now, in order.
    SysExMessages Start(std::int64_t nowMs);
    // One whole message from the keyboard. Messages for other devices are ignored, and so is
    // everything before the start and once the session is ending.
    SysExMessages OnMessage(std::span<const std::uint8_t> message, std::int64_t nowMs);
    SysExMessages OnTime(std::int64_t nowMs);
    SysExMessages Cancel(std::int64_t nowMs);
    // The port took no more: nothing more can be sent, and the session is done.
    void PortFailed(const std::string& why);

    SessionState State() const { return m_state; }
    SessionResult Result() const { return m_result; }
    bool Done() const { return m_state == SessionState::Done; }
    // Why it failed or what it was doing when cancelled, one sentence; empty otherwise.
    const std::string& Failure() const { return m_failure; }
    // When OnTime next has something to do; NoTime when only a message can move the session.
    std::int64_t NextTimeMs() const;
    // Messages from the keyboard that were not for this session and were passed over.
    std::size_t IgnoredMessages() const { return m_ignored; }

protected:
    // Sends the first message, or fails at once (a refusal: nothing is sent).
    virtual void Begin(std::int64_t nowMs) = 0;
    // A message of the keyboard's that is not RJC, not for another device, and not the ERR that
    // makes the base send its request again.
    virtual void Take(const ParsedMessage& parsed, std::span<const std::uint8_t> bytes,
                      std::int64_t nowMs) = 0;
    // What ends the session from where it has got to; nothing before a bulk session has begun.
    virtual SysExMessages EndMessages() const = 0;
    // Called where the session would fail for a time-out or an RJC, with the failure's text; true
    // when the session has dealt with it itself (what it asked was optional, or it says more).
    virtual bool Forgive(const std::string& /*why*/, std::int64_t /*nowMs*/) { return false; }

    // Sends message and waits for its answer; what names it in a failure ("packet 3 of 160").
    void Request(std::vector<std::uint8_t> message, const std::string& what, std::int64_t nowMs);
    // Sends message with no answer to wait for (the ACK or ERR of a received packet).
    void Reply(std::vector<std::uint8_t> message);
    // Waits for a message that nothing asked for (the keyboard's next packet).
    void AwaitNext(const std::string& what, std::int64_t nowMs);
    void Succeed(std::int64_t nowMs);
    void Fail(const std::string& why, std::int64_t nowMs);
    // Fails on an answer that is not the one expected, saying what came.
    void Unexpected(std::span<const std::uint8_t> bytes, const std::string& expected, std::int64_t nowMs);

private:
    void Finish(SessionResult result, const std::string& why, std::int64_t nowMs);
    void Resend(std::uint8_t reason, std::int64_t nowMs);
    SysExMessages TakeOutput();

    SessionState m_state = SessionState::NotStarted;
    SessionResult m_result = SessionResult::Pending;
    std::string m_failure;
    SysExMessages m_output;
    std::vector<std::uint8_t> m_request; // waiting for its answer; empty when nothing was asked
    std::string m_requestName;
    int m_tries = 0;
    std::string m_awaited; // what the session waits for, for a failure's text
    std::int64_t m_deadline = TransferTiming::NoTime;
    SysExMessages m_ending;
    std::size_t m_nextEnd = 0;
    std::int64_t m_endPauseUntil = TransferTiming::NoTime;
    std::size_t m_ignored = 0;
};

} // namespace vorelin
