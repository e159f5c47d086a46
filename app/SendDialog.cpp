/*
 * Asks which keyboard answers on the chosen pair of ports, then sends the file there and follows
 * the exchange in the controls. Identification and send each have a session, a connection and a
 * driver, and a driver's Finished signal leads to the next step. A step that must wait for an
 * identification to end, such as a send, another port or the closing of the dialog, is parked in
 * m_afterIdentify. A send may take several sessions in a row over one connection, which is closed
 * before the outcome is shown.
 */
#include "app/SendDialog.h"

#include "app/Captions.h"
#include "app/CoreText.h"
#include "transfer/UserRhythms.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <utility>

namespace vorelin {

namespace {

// The keyboard's line has room for the core's longer sentences about it (a time-out, a port that
// will not open), wrapped, so the dialog does not change its size as the answer comes.
constexpr int KeyboardLineWidth = 400;
constexpr int KeyboardLines = 4;

// The keyboard's line once it has answered: its model, and its firmware where it gave one.
QString IdentityText(const KeyboardIdentity& identity) {
    const QString model = QString::fromStdString(identity.ModelName);
    if (identity.Firmware.empty())
        return model;
    return Text(Captions::KeyboardFirmware).arg(model, QString::fromStdString(identity.FirmwareVersion()));
}

} // namespace

KeyboardPairs ListKeyboardPairs(std::unique_ptr<KeyboardPorts> ports) {
    KeyboardPairs listed;
    if (ports == nullptr)
        return listed;
    const std::vector<MidiPortName> outputs = ports->Outputs();
    listed.Pairs = KeyboardPortPairs(outputs, ports->Inputs());
    // Names runs parallel to Pairs, and the port list is filled from Names, so one index stands
    // for the same pair in all three. The ports are moved into the result last, because the lists
    // are read through them first.
    for (const KeyboardPortChoice& pair : listed.Pairs)
        listed.Names.push_back(outputs[pair.Output].Name);
    listed.Ports = std::move(ports);
    return listed;
}

SendDialog::SendDialog(QWidget* parent, std::vector<std::uint8_t> file, KeyboardPairs pairs, Clock& clock,
                       QtUiServices& ui)
    : QDialog(parent), m_file(std::move(file)), m_pairs(std::move(pairs)), m_ui(ui), m_identifyDriver(clock),
      m_sendDriver(clock) {
    setObjectName(QStringLiteral("SendDialog"));
    setWindowTitle(Text(Captions::SendDialogTitle));
    CreateControls();
    connect(&m_identifyDriver, &TransferDriver::Finished, this, &SendDialog::IdentifyFinished);
    connect(&m_sendDriver, &TransferDriver::Progressed, this, &SendDialog::ShowProgress);
    connect(&m_sendDriver, &TransferDriver::Finished, this, &SendDialog::SessionFinished);
    // Connected only after the list is filled, since adding the first item to an empty combo box
    // already changes its index. The call below then asks the first pair, once.
    connect(m_portList, &QComboBox::currentIndexChanged, this, &SendDialog::ChoosePort);
    ChoosePort();
}

SendDialog::~SendDialog() = default;

void SendDialog::CreateControls() {
    auto* layout = new QVBoxLayout(this);
    // The dialog grows as the progress appears.
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignTop); // "Keyboard:" beside its line's first line
    m_portList = new QComboBox(this);
    for (const std::string& name : m_pairs.Names)
        m_portList->addItem(QString::fromStdString(name));
    form->addRow(Text(Captions::SendPortLabel), m_portList);
    m_keyboardLabel = new QLabel(this);
    m_keyboardLabel->setWordWrap(true);
    m_keyboardLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_keyboardLabel->setMinimumSize(KeyboardLineWidth,
                                    KeyboardLines * m_keyboardLabel->fontMetrics().lineSpacing());
    form->addRow(Text(Captions::SendKeyboardLabel), m_keyboardLabel);
    m_rhythmBox = new QSpinBox(this);
    m_rhythmBox->setRange(FirstUserRhythm, LastUserRhythm);
    form->addRow(Text(Captions::SendRhythmLabel), m_rhythmBox);
    m_verifyBox = new QCheckBox(Text(Captions::SendVerifyBox), this);
    m_verifyBox->setChecked(true);
    form->addRow(QString(), m_verifyBox);
    layout->addLayout(form);
    m_progressLabel = new QLabel(this);
    m_progressBar = new QProgressBar(this);
    m_progressBar->setTextVisible(false);
    layout->addWidget(m_progressLabel);
    layout->addWidget(m_progressBar);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    m_sendButton = buttons->addButton(Text(Captions::SendButton), QDialogButtonBox::ActionRole);
    m_sendButton->setDefault(true);
    m_cancelButton = buttons->button(QDialogButtonBox::Cancel);
    connect(m_sendButton, &QPushButton::clicked, this, &SendDialog::Send);
    connect(buttons, &QDialogButtonBox::rejected, this, &SendDialog::reject);
    layout->addWidget(buttons);
    // Needs every control made above, so it comes last.
    ShowSending(false);
}

// Sets failure only when it returns null. The pair has to be an index from the port list; -1 would
// turn into a huge unsigned number, and at would throw.
std::unique_ptr<KeyboardConnection> SendDialog::OpenPair(int pair, std::string& failure) {
    const KeyboardPortChoice& choice = m_pairs.Pairs.at(static_cast<std::size_t>(pair));
    std::string why;
    std::unique_ptr<KeyboardConnection> connection = m_pairs.Ports->Open(choice.Output, choice.Input, why);
    if (connection == nullptr)
        failure = KeyboardOpenFailure(why);
    return connection;
}

// The pair is read now and travels with the waiting step. If the user picks port 1 and then port 2
// while port 0 is still being cancelled, the second pick replaces the first and only port 2 is
// asked.
void SendDialog::ChoosePort() {
    const int pair = m_portList->currentIndex();
    AfterIdentifying([this, pair] { Identify(pair); }, true);
}

void SendDialog::Identify(int pair) {
    // The index of an empty port list is -1.
    if (pair < 0)
        return;
    std::string failure;
    m_identifyConnection = OpenPair(pair, failure);
    if (m_identifyConnection == nullptr) {
        m_keyboardLabel->setText(QString::fromStdString(failure));
        return;
    }
    m_keyboardLabel->setText(Text(Captions::AskingKeyboard));
    // A new session for each question, so no result of the last one remains. Session and
    // connection are members because the driver works on them after this method has returned.
    m_identify.emplace();
    m_identifyDriver.Run(*m_identify, *m_identifyConnection);
}

void SendDialog::IdentifyFinished() {
    // The port is closed before the waiting step runs, as that step may open the same one.
    m_identifyConnection.reset();
    switch (m_identify->Result()) {
    case SessionResult::Succeeded:
        m_keyboardLabel->setText(IdentityText(m_identify->Identity()));
        break;
    case SessionResult::Cancelled:
        m_keyboardLabel->clear(); // for another port, which is asked next
        break;
    default:
        m_keyboardLabel->setText(ShownText(m_identify->Failure()));
        break;
    }
    // The member is emptied before the step runs: the step may start another identification, at
    // whose end a step left here would run a second time.
    if (std::function<void()> next = std::exchange(m_afterIdentify, {}))
        next();
}

// There is room for one waiting step, and a later call replaces an earlier one. With no
// identification running, next runs inside this call.
void SendDialog::AfterIdentifying(std::function<void()> next, bool cancel) {
    if (!m_identifyDriver.Running()) {
        next();
        return;
    }
    // Stored before the cancel, so that it is in place however soon the session ends.
    m_afterIdentify = std::move(next);
    if (cancel)
        m_identifyDriver.Cancel();
}

void SendDialog::Send() {
    const int rhythm = m_rhythmBox->value();
    if (const TransferCheck check = CheckUpload(m_file, rhythm); !check.Ok()) {
        m_ui.ShowMessage(check.Text);
        return;
    }
    const int pair = m_portList->currentIndex();
    const bool verify = m_verifyBox->isChecked();
    // Locks the controls before any waiting, so a second click on Send cannot start another send.
    // The values read above go along in the lambda.
    ShowSending(true);
    m_progressLabel->setText(Text(Captions::AskingKeyboard));
    // An answer the keyboard is still to give would reach the send on the same port.
    AfterIdentifying([this, pair, rhythm, verify] { StartSend(pair, rhythm, verify); }, false);
}

void SendDialog::StartSend(int pair, int rhythm, bool verify) {
    std::string failure;
    m_sendConnection = OpenPair(pair, failure);
    if (m_sendConnection == nullptr) {
        // Unlocked before the warning, so the user can choose another port once the box is closed.
        ShowSending(false);
        m_ui.ShowWarning(Text(Captions::OnPort)
                             .arg(QString::fromStdString(m_pairs.Names[static_cast<std::size_t>(pair)]),
                                  QString::fromStdString(failure)));
        return;
    }
    m_sendPair = pair;
    m_send.emplace(m_file, rhythm, verify);
    m_sendDriver.Run(m_send->Session(), *m_sendConnection);
    // Shows the starting figures without waiting for the driver's first progress signal.
    ShowProgress();
}

void SendDialog::SessionFinished() {
    // Advance tells whether the send has another session to run. If so, it uses the connection
    // already open, and the outcome waits for the last one.
    if (m_send->Advance()) {
        m_sendDriver.Run(m_send->Session(), *m_sendConnection);
        ShowProgress();
        return;
    }
    // The session has ended on the keyboard: only now do its ports close.
    m_sendConnection.reset();
    ShowOutcome(m_pairs.Names[static_cast<std::size_t>(m_sendPair)]);
}

// Success only where the core says the file went in, and came back identical when asked.
void SendDialog::ShowOutcome(const std::string& port) {
    const QString portName = QString::fromStdString(port);
    const bool sent = m_send->Result() == SessionResult::Succeeded;
    const QString text =
        sent ? Text(m_send->Verified() ? Captions::SentAndReadBack : Captions::SentToKeyboard)
                   .arg(QString::number(m_send->Rhythm()), portName, QString::number(m_send->File().size()),
                        QString::number(m_send->PacketCount()))
             : Text(Captions::OnPort).arg(portName, ShownText(m_send->Failure()));
    // Everything the text needs has been read by now. m_send has to be empty before the dialog can
    // close, because reject takes a filled one for a send under way and keeps the dialog open.
    m_send.reset();
    ShowSending(false);
    if (sent) {
        // After a success the dialog closes before the box opens; after a failure it stays, ready
        // for another try.
        accept();
        m_ui.ShowInformation(text);
    } else {
        m_ui.ShowWarning(text);
    }
}

void SendDialog::ShowProgress() {
    if (!m_send)
        return;
    const SendProgress progress = m_send->Progress();
    // The maximum goes first because QProgressBar ignores a value outside its range: with an old
    // maximum of 40, a value of 60 out of 100 would be lost.
    m_progressBar->setMaximum(static_cast<int>(progress.Total));
    m_progressBar->setValue(static_cast<int>(progress.Done));
    // While the session is ending, the label says so in place of the packet counts.
    if (m_send->Session().State() == SessionState::Ending) {
        m_progressLabel->setText(Text(Captions::EndingSession));
        return;
    }
    const char* what =
        progress.Step == SendStep::Verifying ? Captions::ReadingBack : Captions::SendingPackets;
    m_progressLabel->setText(Text(what).arg(QString::number(progress.Done), QString::number(progress.Total)));
}

void SendDialog::ShowSending(bool sending) {
    m_sending = sending;
    m_portList->setEnabled(!sending);
    m_rhythmBox->setEnabled(!sending);
    m_verifyBox->setEnabled(!sending);
    m_sendButton->setEnabled(!sending && m_portList->count() > 0);
    m_progressLabel->setVisible(sending);
    m_progressBar->setVisible(sending);
    if (!sending)
        m_progressBar->reset();
}

// With a send running, this only asks for its end, and the user closes the dialog afterwards. A
// send still waiting for the identification has no m_send yet: the close takes its place in
// m_afterIdentify, so it does not start.
void SendDialog::reject() {
    if (m_send) {
        m_sendDriver.Cancel();
        ShowProgress();
        return;
    }
    AfterIdentifying([this] { QDialog::reject(); }, true);
}

} // namespace vorelin
