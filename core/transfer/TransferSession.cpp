/*
 * Runs the part of an exchange that all sessions share, while a derived class chooses the requests
 * and judges the answers. Each call that takes a time may queue messages in m_output and returns
 * them through TakeOutput. A running session waits on one deadline; success, failure and
 * cancelling all go through Finish, which sends the end messages one at a time as OnTime is
 * called. The caller must therefore go on calling OnTime until the session is done.
 */
#include "transfer/TransferSession.h"

#include "workspace/TextFormat.h"

namespace vorelin {

using namespace TransferTiming;

SysExMessages TransferSession::Start(std::int64_t nowMs) {
    if (m_state != SessionState::NotStarted)
        return {};
    // Set before Begin, because Begin may fail at once and move the state on; setting it
    // afterwards would bring an ended session back to life.
    m_state = SessionState::Running;
    Begin(nowMs);
    return TakeOutput();
}

SysExMessages TransferSession::OnMessage(std::span<const std::uint8_t> message, std::int64_t nowMs) {
    if (m_state != SessionState::Running) {
        ++m_ignored;
        return {};
    }
    const ParsedMessage parsed = ParseTransferMessage(message);
    if (parsed.Fault == ParseFault::OtherId || parsed.Fault == ParseFault::NotFramed) {
        ++m_ignored;
        return {};
    }
    if (parsed.Ok() && parsed.Message.Act == Action::Rjc) {
        const std::string why =
            Format("The keyboard answered RJC (reject) while the program waited for %s.", m_awaited.c_str());
        if (!Forgive(why, nowMs))
            Fail(why, nowMs);
    } else if (parsed.Ok() && parsed.Message.Act == Action::Err && !m_request.empty()) {
        // Only an ERR that answers a pending request is handled here; with none pending it goes to
        // Take, as do damaged messages.
        Resend(parsed.Message.Code, nowMs);
    } else {
        Take(parsed, message, nowMs);
    }
    return TakeOutput();
}

SysExMessages TransferSession::OnTime(std::int64_t nowMs) {
    if (m_state == SessionState::Running && nowMs >= m_deadline) {
        const std::string why =
            Format("No answer came from the keyboard in %lld ms while the program waited for %s.",
                   static_cast<long long>(AnswerWaitMs), m_awaited.c_str());
        if (!Forgive(why, nowMs))
            Fail(why, nowMs);
    } else if (m_state == SessionState::Ending && nowMs >= m_endPauseUntil) {
        // The pause also follows the last message: with two end messages and a finish at 1000 ms,
        // they go out at 1000 and 1300, and the session is done at 1600.
        if (m_nextEnd < m_ending.size()) {
            m_output.push_back(m_ending[m_nextEnd++]);
            m_endPauseUntil = nowMs + EndPauseMs;
        } else {
            m_state = SessionState::Done;
            m_endPauseUntil = NoTime;
        }
    }
    return TakeOutput();
}

SysExMessages TransferSession::Cancel(std::int64_t nowMs) {
    if (m_state == SessionState::NotStarted) {
        m_state = SessionState::Done;
        m_result = SessionResult::Cancelled;
        m_failure = "Cancelled before anything was sent.";
    } else if (m_state == SessionState::Running) {
        Finish(SessionResult::Cancelled,
               Format("Cancelled while the program waited for %s.", m_awaited.c_str()), nowMs);
    }
    return TakeOutput();
}

void TransferSession::PortFailed(const std::string& why) {
    // An earlier failure or cancellation keeps its own text. A success becomes a failure, because
    // its end messages did not all go out.
    if (m_result == SessionResult::Pending || m_result == SessionResult::Succeeded) {
        m_result = SessionResult::Failed;
        m_failure = why;
    }
    m_state = SessionState::Done;
    m_deadline = NoTime;
    m_endPauseUntil = NoTime;
    m_output.clear();
}

std::int64_t TransferSession::NextTimeMs() const {
    if (m_state == SessionState::Running)
        return m_deadline;
    return m_state == SessionState::Ending ? m_endPauseUntil : NoTime;
}

void TransferSession::Request(std::vector<std::uint8_t> message, const std::string& what,
                              std::int64_t nowMs) {
    m_output.push_back(message);
    m_request = std::move(message);
    m_requestName = what;
    m_tries = 1;
    m_awaited = "the answer to " + what;
    m_deadline = nowMs + AnswerWaitMs;
}

void TransferSession::Reply(std::vector<std::uint8_t> message) {
    m_output.push_back(std::move(message));
}

void TransferSession::AwaitNext(const std::string& what, std::int64_t nowMs) {
    // With no request kept, a later ERR is not answered by sending an old message again.
    m_request.clear();
    m_awaited = what;
    m_deadline = nowMs + AnswerWaitMs;
}

void TransferSession::Succeed(std::int64_t nowMs) {
    Finish(SessionResult::Succeeded, {}, nowMs);
}

void TransferSession::Fail(const std::string& why, std::int64_t nowMs) {
    Finish(SessionResult::Failed, why, nowMs);
}

void TransferSession::Unexpected(std::span<const std::uint8_t> bytes, const std::string& expected,
                                 std::int64_t nowMs) {
    Fail(Format("The keyboard answered %s where %s was expected.", DescribeMessage(bytes).c_str(),
                expected.c_str()),
         nowMs);
}

void TransferSession::Finish(SessionResult result, const std::string& why, std::int64_t nowMs) {
    m_result = result;
    m_failure = why;
    m_request.clear();
    m_deadline = NoTime;
    // Asked for now, because what must be closed depends on how far the session has got.
    m_ending = EndMessages();
    m_nextEnd = 0;
    if (m_ending.empty()) {
        m_state = SessionState::Done;
        return;
    }
    m_state = SessionState::Ending;
    m_output.push_back(m_ending[m_nextEnd++]);
    m_endPauseUntil = nowMs + EndPauseMs;
}

// The keyboard did not take the request: send it again while tries are left.
void TransferSession::Resend(std::uint8_t reason, std::int64_t nowMs) {
    // The first send counts as a try, so with MaxTries at 3 the first two ERRs cause a resend and
    // the third fails. Each resend gets a full new wait.
    if (m_tries >= MaxTries) {
        Fail(Format("The keyboard did not take %s: it answered ERR (%s) to all %d tries.",
                    m_requestName.c_str(), ErrReasonName(reason), MaxTries),
             nowMs);
        return;
    }
    ++m_tries;
    m_output.push_back(m_request);
    m_deadline = nowMs + AnswerWaitMs;
}

SysExMessages TransferSession::TakeOutput() {
    SysExMessages output;
    // The swap leaves m_output empty, so no message is handed out twice.
    output.swap(m_output);
    return output;
}

} // namespace vorelin
