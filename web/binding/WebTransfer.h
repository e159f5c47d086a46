#pragma once
// A transfer with the keyboard as the page runs it: the page owns the Web MIDI ports and the
// timer, so here a session is joined to a port that keeps what is to be sent until the page takes
// it, and to a clock that shows the time the page last gave. The page hands over what the input
// received and the time, sends what it takes, and stops when Done() says so; what is sent when, and
// how a session ends, is the core's (TransferLink, KeyboardSend, IdentifySession).
#include "platform/Clock.h"
#include "platform/SysExPort.h"
#include "transfer/IdentifySession.h"
#include "transfer/KeyboardSend.h"
#include "transfer/TransferLink.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vorelin::web {

// The time the page gave last (performance.now() in ms), never going back.
class PageClock : public Clock {
public:
    void Set(double nowMs);
    std::int64_t NowMs() override { return m_nowMs; }
    // Nothing waits in a page: the page's timer calls again.
    void Sleep(std::int64_t /*ms*/) override {}

private:
    std::int64_t m_nowMs = 0;
};

// What the session sends, kept for the page's MIDI output.
class OutgoingMessages : public SysExPort {
public:
    bool SendSysEx(std::span<const std::uint8_t> message) override {
        m_messages.emplace_back(message.begin(), message.end());
        return true;
    }
    SysExMessages Take();
    void Clear() { m_messages.clear(); }

private:
    SysExMessages m_messages;
};

// One or more sessions, one after another, on the page's port pair.
class WebTransfer {
public:
    virtual ~WebTransfer() = default;
    WebTransfer() = default;
    WebTransfer(const WebTransfer&) = delete;
    WebTransfer& operator=(const WebTransfer&) = delete;

    void Start(double nowMs);
    // Bytes the input received: whole messages or pieces of them.
    void Deliver(std::span<const std::uint8_t> bytes, double nowMs);
    void Tick(double nowMs);
    // Ends the session as it must end on the keyboard; the page goes on ticking until Done().
    void Cancel(double nowMs);
    // The output refused a message (the browser's reason): nothing more can be sent.
    void PortFailed(const std::string& reason);
    // The messages to send now, in order.
    SysExMessages TakeOutgoing() { return m_outgoing.Take(); }
    // Nothing more to send or wait for: the page may let the ports go.
    bool Done() const { return m_link && m_link->Done(); }

protected:
    virtual TransferSession& Current() = 0;
    // Once Current() is done: true when another session follows.
    virtual bool Advance() = 0;

private:
    void Link();
    void Follow();

    PageClock m_clock;
    OutgoingMessages m_outgoing;
    std::optional<TransferLink> m_link;
};

// A file into a user rhythm, read back when asked.
class WebSend : public WebTransfer {
public:
    WebSend(std::vector<std::uint8_t> file, int rhythm, bool verify)
        : m_send(std::move(file), rhythm, verify) {}

    SendProgress Progress() const { return m_send.Progress(); }
    SessionResult Result() const { return m_send.Result(); }
    std::string Failure() const { return m_send.Failure(); }
    // The outcome in one line, as vorelin-cli send says it: what went where, or why it did not.
    std::string Outcome(const std::string& fileName, const std::string& keyboard) const;

protected:
    TransferSession& Current() override { return m_send.Session(); }
    bool Advance() override { return m_send.Advance(); }

private:
    KeyboardSend m_send;
};

// Which keyboard is at the end of the ports.
class WebIdentify : public WebTransfer {
public:
    SessionResult Result() const { return m_session.Result(); }
    const std::string& Failure() const { return m_session.Failure(); }
    const KeyboardIdentity& Identity() const { return m_session.Identity(); }
    // "PORT: MODEL, firmware 1.08" as vorelin-cli keyboard says it, or why there is no answer.
    std::string Outcome(const std::string& keyboard) const;

protected:
    TransferSession& Current() override { return m_session; }
    bool Advance() override { return false; }

private:
    IdentifySession m_session;
};

} // namespace vorelin::web
