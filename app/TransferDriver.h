#pragma once
// One transfer session run on an open pair of ports from the window's event loop: a timer looks
// at the input every millisecond (at once again while answers come), hands what came to the
// session and lets it see the time, so the window stays live and no loop of its own waits. The
// session ends as it must on the keyboard, a cancel included, before Finished says it is done;
// only then may the owner close the ports.
#include "platform/Clock.h"
#include "platform/KeyboardPorts.h"
#include "transfer/TransferLink.h"
#include "transfer/TransferSession.h"

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <optional>
#include <vector>

namespace vorelin {

class TransferDriver : public QObject {
    Q_OBJECT
public:
    explicit TransferDriver(Clock& clock, QObject* parent = nullptr);

    // Starts session on connection, both kept until Finished.
    void Run(TransferSession& session, KeyboardConnection& connection);
    // The session ends from where it has got to; Finished follows once it is done, at once when
    // it has nothing to end on the keyboard.
    void Cancel();
    bool Running() const { return m_link.has_value(); }

signals:
    // Something came from the keyboard.
    void Progressed();
    // The session is done: the ports may be closed.
    void Finished();

private:
    void Turn();
    void FinishIfDone();

    Clock& m_clock;
    QTimer m_timer;
    KeyboardConnection* m_connection = nullptr;
    std::optional<TransferLink> m_link;
    std::vector<std::uint8_t> m_bytes;
};

} // namespace vorelin
