// "Send to keyboard...": the main window's part of it, up to the send dialog.
#include "app/Captions.h"
#include "app/MainWindow.h"
#include "app/SendDialog.h"
#include "transfer/UserRhythms.h"

#include <QPushButton>

namespace vorelin {

void MainWindow::SendToKeyboard() {
    if (!m_ws.HasStreams()) {
        m_ui.ShowInformation(Text(Captions::NothingToSend));
        return;
    }
    std::optional<Ac7Image> file = BuildAc7Image(Ac7Generation::Twelve);
    if (!file)
        return;
    ShowWarnings(Text(Captions::SendWarnings), Captions::SendWarningsHeading, file->Warnings);
    // What no user rhythm would take is refused before a port is opened; the rhythm chosen is
    // checked again when Send is pressed.
    if (const TransferCheck check = CheckUpload(file->Bytes, FirstUserRhythm); !check.Ok()) {
        m_ui.ShowMessage(check.Text);
        return;
    }
    KeyboardPairs pairs = ListKeyboardPairs(m_keyboard.MakePorts ? m_keyboard.MakePorts() : nullptr);
    if (pairs.Pairs.empty()) {
        m_ui.ShowWarning(Text(Captions::NoKeyboardPorts));
        return;
    }
    Clock& clock = m_keyboard.Time != nullptr ? *m_keyboard.Time : m_clock;
    m_sendDialog = new SendDialog(this, std::move(file->Bytes), std::move(pairs), clock, m_ui);
    m_sendDialog->setAttribute(Qt::WA_DeleteOnClose);
    m_sendDialog->open();
}

// Like "Save CKF", it has something to do once a load has made the streams.
void MainWindow::ShowSendButton() {
    m_sendButton->setEnabled(m_ws.HasStreams());
}

SendDialog* MainWindow::OpenSendDialog() const {
    return m_sendDialog;
}

// A send under way ends on the keyboard before the window may close: the close cancels it and
// waits to be asked again.
bool MainWindow::HoldCloseForSend() {
    if (m_sendDialog == nullptr || !m_sendDialog->Sending())
        return false;
    m_sendDialog->reject();
    return true;
}

} // namespace vorelin
