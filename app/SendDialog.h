#pragma once
// The dialog of "Send to keyboard...": the keyboard's pair of ports, which keyboard answers there,
// the user rhythm to fill and whether to read it back; then the send itself, with its progress and
// a Cancel that ends the session on the keyboard before the ports close. What is sent, and every
// step of the exchange, is the core's (KeyboardSend); the dialog reads its controls, runs the
// sessions from the event loop and shows what they left.
#include "app/QtUiServices.h"
#include "app/TransferDriver.h"
#include "platform/Clock.h"
#include "platform/KeyboardPorts.h"
#include "transfer/IdentifySession.h"
#include "transfer/KeyboardSend.h"

#include <QDialog>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;

namespace vorelin {

// The keyboard's ports as the dialog offers them: the pairs a keyboard can be at the end of
// (KeyboardPortPairs), each by its output's name.
struct KeyboardPairs {
    std::unique_ptr<KeyboardPorts> Ports;
    std::vector<KeyboardPortChoice> Pairs;
    std::vector<std::string> Names;
};
// Lists ports once; no pairs where ports is null.
KeyboardPairs ListKeyboardPairs(std::unique_ptr<KeyboardPorts> ports);

class SendDialog : public QDialog {
    Q_OBJECT
public:
    // file: the checked AC7 file to send; pairs: at least one. Messages go through ui.
    SendDialog(QWidget* parent, std::vector<std::uint8_t> file, KeyboardPairs pairs, Clock& clock,
               QtUiServices& ui);
    ~SendDialog() override;

    // Closing the dialog during a send cancels it; the dialog stays until the session has ended.
    void reject() override;
    // From Send until the outcome is shown.
    bool Sending() const { return m_sending; }

    // The controls, for the tests.
    QComboBox* PortList() const { return m_portList; }
    QLabel* KeyboardLabel() const { return m_keyboardLabel; }
    QSpinBox* RhythmBox() const { return m_rhythmBox; }
    QCheckBox* VerifyBox() const { return m_verifyBox; }
    QProgressBar* ProgressBar() const { return m_progressBar; }
    QLabel* ProgressLabel() const { return m_progressLabel; }
    QPushButton* SendButton() const { return m_sendButton; }
    QPushButton* CancelButton() const { return m_cancelButton; }

private:
    void CreateControls();
    // A pair chosen in the port list: which keyboard is there.
    void ChoosePort();
    void Identify(int pair);
    void IdentifyFinished();
    // Runs next once no identification holds a port: at once, or when the one under way has
    // ended, cancelled first when cancel.
    void AfterIdentifying(std::function<void()> next, bool cancel);
    // "Send": checked for the user rhythm chosen, then sent on the pair chosen.
    void Send();
    void StartSend(int pair, int rhythm, bool verify);
    void SessionFinished();
    void ShowOutcome(const std::string& port);
    void ShowProgress();
    void ShowSending(bool sending);
    std::unique_ptr<KeyboardConnection> OpenPair(int pair, std::string& failure);

    std::vector<std::uint8_t> m_file;
    KeyboardPairs m_pairs;
    QtUiServices& m_ui;
    std::unique_ptr<KeyboardConnection> m_identifyConnection;
    std::optional<IdentifySession> m_identify;
    std::function<void()> m_afterIdentify;
    std::unique_ptr<KeyboardConnection> m_sendConnection;
    std::optional<KeyboardSend> m_send; // while a send runs
    bool m_sending = false;
    int m_sendPair = -1;
    // After the sessions and ports they run on, so they go first.
    TransferDriver m_identifyDriver;
    TransferDriver m_sendDriver;

    QComboBox* m_portList = nullptr;
    QLabel* m_keyboardLabel = nullptr;
    QSpinBox* m_rhythmBox = nullptr;
    QCheckBox* m_verifyBox = nullptr;
    QProgressBar* m_progressBar = nullptr;
    QLabel* m_progressLabel = nullptr;
    QPushButton* m_sendButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
};

} // namespace vorelin
