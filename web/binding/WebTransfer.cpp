/*
 * Runs transfer sessions for a page that supplies the time and carries the messages. Start makes
 * the link; Deliver and Tick do nothing without one, while Cancel and PortFailed make their own.
 * After each event Follow starts the next session if the current one is done, and messages wait in
 * m_outgoing until the page takes them.
 */
#include "WebTransfer.h"

#include "workspace/TextFormat.h"

#include <cmath>

namespace vorelin::web {

namespace {

constexpr const char* OutputRefused =
    "The MIDI output did not take a message (%s), so the transfer stopped without ending the session "
    "on the keyboard.";

} // namespace

void PageClock::Set(double nowMs) {
    // Casting NaN or infinity to an integer would be undefined.
    if (!std::isfinite(nowMs))
        return;
    const auto ms = static_cast<std::int64_t>(std::floor(nowMs));
    if (ms > m_nowMs)
        m_nowMs = ms;
}

SysExMessages OutgoingMessages::Take() {
    // The swap empties the queue, so no message is handed out twice.
    SysExMessages taken;
    taken.swap(m_messages);
    return taken;
}

void WebTransfer::Start(double nowMs) {
    if (m_link)
        return;
    m_clock.Set(nowMs);
    Link();
}

void WebTransfer::Deliver(std::span<const std::uint8_t> bytes, double nowMs) {
    if (!m_link)
        return;
    m_clock.Set(nowMs);
    m_link->Deliver(bytes);
    Follow();
}

void WebTransfer::Tick(double nowMs) {
    if (!m_link)
        return;
    m_clock.Set(nowMs);
    m_link->Tick();
    Follow();
}

void WebTransfer::Cancel(double nowMs) {
    m_clock.Set(nowMs);
    // Made but not started, so Done() has a link to ask.
    if (!m_link)
        m_link.emplace(Current(), m_outgoing, m_clock);
    m_link->Cancel();
    Follow();
}

void WebTransfer::PortFailed(const std::string& reason) {
    // Messages still waiting are dropped, as the output takes no more.
    m_outgoing.Clear();
    if (!m_link)
        m_link.emplace(Current(), m_outgoing, m_clock);
    Current().PortFailed(Format(OutputRefused, reason.c_str()));
    Follow();
}

void WebTransfer::Link() {
    // Replaces the finished link; after Advance, Current() is the next session.
    m_link.emplace(Current(), m_outgoing, m_clock);
    m_link->Start();
    Follow();
}

// The next session starts as soon as the one before is done, as the CLI's loop does.
void WebTransfer::Follow() {
    // Advance must run only once the link is done, hence the order.
    if (m_link->Done() && Advance())
        Link();
}

std::string WebSend::Outcome(const std::string& fileName, const std::string& keyboard) const {
    if (m_send.Result() != SessionResult::Succeeded)
        return keyboard + ": " + m_send.Failure();
    return Format("%s: sent to user rhythm %d on %s, %zu bytes in %zu packets%s", fileName.c_str(),
                  m_send.Rhythm(), keyboard.c_str(), m_send.File().size(), m_send.PacketCount(),
                  m_send.Verified() ? ", read back identical" : "");
}

std::string WebIdentify::Outcome(const std::string& keyboard) const {
    if (m_session.Result() != SessionResult::Succeeded)
        return keyboard + ": " + m_session.Failure();
    const KeyboardIdentity& identity = m_session.Identity();
    std::string text = keyboard + ": " + identity.ModelName;
    if (!identity.Firmware.empty())
        text += ", firmware " + identity.FirmwareVersion();
    return text;
}

} // namespace vorelin::web
