#include "app/TransferDriver.h"

namespace vorelin {

namespace {
// The longest an answer waits before the session sees it, as in the CLI's loop.
constexpr int PollMs = 1;
} // namespace

TransferDriver::TransferDriver(Clock& clock, QObject* parent) : QObject(parent), m_clock(clock) {
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &TransferDriver::Turn);
}

void TransferDriver::Run(TransferSession& session, KeyboardConnection& connection) {
    m_connection = &connection;
    m_link.emplace(session, connection, m_clock);
    m_link->Start();
    // A session refused at its start is done already; it is said from the event loop all the same.
    m_timer.start(0);
}

void TransferDriver::Cancel() {
    if (!m_link)
        return;
    m_link->Cancel();
    FinishIfDone();
}

void TransferDriver::Turn() {
    if (!m_link)
        return;
    m_bytes.clear();
    m_connection->Receive(m_bytes);
    const bool came = !m_bytes.empty();
    if (came)
        m_link->Deliver(m_bytes);
    m_link->Tick();
    if (came)
        emit Progressed();
    if (m_link) {
        m_timer.setInterval(came ? 0 : PollMs);
        FinishIfDone();
    }
}

// The link goes before Finished, whose receiver may close the ports or run the next session.
void TransferDriver::FinishIfDone() {
    if (!m_link || !m_link->Done())
        return;
    m_timer.stop();
    m_link.reset();
    m_connection = nullptr;
    emit Finished();
}

} // namespace vorelin
