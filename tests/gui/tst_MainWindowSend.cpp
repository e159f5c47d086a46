// "Send to keyboard..." as the user meets it, against the keyboard stand-in through the window's
// port seam, on the fixture's clock, which only the tests move: the button, the file the AC7 save
// writes reaching the user rhythm chosen, the keyboard named before anything is sent, every
// failure said in the core's words and never a success that did not happen, a cancel that ends
// the session on the keyboard before the ports close, and no port pair said plainly.
#include "app/Captions.h"
#include "app/CoreText.h"
#include "app/SaveDialog.h"
#include "app/SendDialog.h"
#include "convert/Ac7Conversion.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/support/KeyboardStandIn.h"
#include "tests/support/StandInKeyboardPorts.h"
#include "transfer/TransferMessages.h"
#include "transfer/UserRhythms.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <algorithm>
#include <functional>

using namespace vorelin;
using namespace vorelin::testing;

namespace {

// The clock moves this much at each turn of the event loop the tests run: the stand-in answers at
// once, so only the waits of the sessions themselves (a time-out, the pauses after ESS and EBS)
// need it to move.
constexpr std::int64_t StepMs = 10;
// Far longer than any session here takes on the clock.
constexpr std::int64_t LongestRunMs = 30000;

Action ActionOf(const SysExBytes& message) {
    return static_cast<Action>(message.at(TransferFormat::ActionAt));
}

// The window over the stand-in: its ports are the stand-in's pair beside a synthesizer's output,
// the element dialog takes every default unless a test answers it, and the progress texts the
// send dialog showed are kept.
struct SendFixture {
    SendFixture() {
        Gui.Main().SetFileDialogs({});
        Gui.Main().SetKeyboardAccess({[this] {
            auto ports = std::make_unique<StandInKeyboardPorts>(Keyboard, ToComputer, Opens, &Ports);
            if (!PairOffered)
                ports->InputNames.clear();
            return ports;
        }});
    }

    // Loads the style, then presses the button.
    void LoadAndPress(const Bytes& style) {
        Gui.Load(style);
        QTest::mouseClick(Gui.Main().SendButton(), Qt::LeftButton);
    }
    SendDialog* Dialog() { return Gui.Main().OpenSendDialog(); }

    // Runs the event loop, the clock moving StepMs at each turn, until done() or LongestRunMs
    // have passed on the clock.
    bool RunUntil(const std::function<bool()>& done) {
        const std::int64_t end = Gui.Clock.Now + LongestRunMs;
        while (!done() && Gui.Clock.Now < end) {
            if (QPointer<SendDialog> dialog = Dialog(); dialog && dialog->ProgressLabel()->isVisible())
                if (Progress.isEmpty() || Progress.back() != dialog->ProgressLabel()->text())
                    Progress << dialog->ProgressLabel()->text();
            QTest::qWait(1);
            Gui.Clock.Advance(StepMs);
        }
        return done();
    }
    bool RunUntilIdentified() {
        return RunUntil(
            [this] { return Dialog()->KeyboardLabel()->text() != Text(Captions::AskingKeyboard); });
    }
    // Presses Send in the open dialog and runs the send to its end.
    bool Send(int rhythm, bool verify) {
        QPointer<SendDialog> dialog = Dialog();
        dialog->RhythmBox()->setValue(rhythm);
        dialog->VerifyBox()->setChecked(verify);
        QTest::mouseClick(dialog->SendButton(), Qt::LeftButton);
        return RunUntil([dialog] { return !dialog || !dialog->Sending(); });
    }

    QStringList Successes() const {
        QStringList texts;
        for (const Message& message : Gui.Messages)
            if (message.Icon == QMessageBox::Information &&
                message.Text.startsWith(QStringLiteral("Sent to")))
                texts << message.Text;
        return texts;
    }
    // Every pair opened has been closed.
    bool PortsClosed() const { return Ports.HeardAtClose.size() == static_cast<std::size_t>(Ports.Opens); }
    std::vector<Action> Heard() const {
        std::vector<Action> acts;
        for (const KeyboardStandIn::Heard& heard : Keyboard.HeardMessages)
            acts.push_back(ActionOf(heard.Message));
        return acts;
    }

    GuiFixture Gui;
    SysExQueue ToComputer;
    KeyboardStandIn Keyboard{ToComputer, Gui.Clock};
    StandInPortLog Ports;
    bool Opens = true;
    bool PairOffered = true;
    QStringList Progress;
};

constexpr const char* SecondPortName = "SECOND:KBD MIDI 1";

// Two keyboards, each at a pair of its own: the first's ports, then the second's output and input.
class TwoKeyboards : public KeyboardPorts {
public:
    TwoKeyboards(std::unique_ptr<StandInKeyboardPorts> first, std::unique_ptr<StandInKeyboardPorts> second)
        : m_first(std::move(first)), m_second(std::move(second)) {
        m_second->OutputNames = {{SecondPortName, SecondPortName}};
        m_second->InputNames = m_second->OutputNames;
    }
    std::vector<MidiPortName> Outputs() override { return Joined(m_first->Outputs(), m_second->Outputs()); }
    std::vector<MidiPortName> Inputs() override { return Joined(m_first->Inputs(), m_second->Inputs()); }
    std::unique_ptr<KeyboardConnection> Open(std::size_t output, std::size_t input,
                                             std::string& error) override {
        const std::size_t outputs = m_first->Outputs().size();
        const std::size_t inputs = m_first->Inputs().size();
        if (output < outputs && input < inputs)
            return m_first->Open(output, input, error);
        if (output >= outputs && input >= inputs)
            return m_second->Open(output - outputs, input - inputs, error);
        error = "the pair joins two keyboards";
        return nullptr;
    }

private:
    static std::vector<MidiPortName> Joined(std::vector<MidiPortName> a, const std::vector<MidiPortName>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }
    std::unique_ptr<StandInKeyboardPorts> m_first;
    std::unique_ptr<StandInKeyboardPorts> m_second;
};

// The AC7 file the window's save writes of what is loaded, with the same element answers.
Bytes SavedAc7(SendFixture& fixture) {
    const QString path = fixture.Gui.PathOf(QStringLiteral("Saved.ac7"));
    fixture.Gui.Main().SaveAc7File(path, SaveAsAc7Twelve);
    return ReadBytes(path);
}

// Answers the element dialog with the first element made of Main A, not its default.
void ChooseMainAForTheIntro(SendFixture& fixture, int& asked) {
    FileDialogs dialogs;
    dialogs.ChooseAc7Sections = [&asked](QWidget*, const Workspace&, Ac7Generation generation,
                                         std::vector<Ac7ElementChoice>& choices) {
        ++asked;
        if (generation != Ac7Generation::Twelve)
            return false;
        choices = {{0, "Main A"}};
        return true;
    };
    fixture.Gui.Main().SetFileDialogs(dialogs);
}

} // namespace

class TestMainWindowSend : public QObject {
    Q_OBJECT
private slots:
    void SendButtonUnderTheTimingBox();
    void DialogNamesTheKeyboardWithoutWaiting();
    void AnotherPortIsAskedAndSentTo();
    void SendStoresTheBytesOfTheAc7Save();
    void ConversionWarningsComeFirst();
    void FailuresAreSaidInTheCoresWords();
    void CancelEndsTheSessionBeforeThePortsClose();
    void NoPortPairIsSaid();
};

// In the free place under the timing box, from "Convert now!"'s left to "Save CKF"'s right, last
// in the tab order, and enabled once a load has made something to send, as the save has.
void TestMainWindowSend::SendButtonUnderTheTimingBox() {
    SendFixture fixture;
    MainWindow& window = fixture.Gui.Main();
    QPushButton& button = *window.SendButton();
    QCOMPARE(button.objectName(), QStringLiteral("Button7"));
    QCOMPARE(QRect(button.mapTo(&window, QPoint(0, 0)), button.size()), QRect(576, 264, 187, 25));
    QCOMPARE(button.text(), QStringLiteral("Send to keyboard\u2026"));
    QVERIFY(button.toolTip().contains(QStringLiteral("user rhythm")));
    for (const QWidget* other : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (other != &button && other->isVisibleTo(&window))
            QVERIFY2(!other->geometry().intersects(button.geometry()), qPrintable(other->objectName()));
    QCOMPARE(TabOrder(*window.LoadButton()).back(), QStringLiteral("Button7"));

    QVERIFY(!button.isEnabled());
    window.SendToKeyboard();
    QCOMPARE(fixture.Gui.MessageTexts(), QStringList{Text(Captions::NothingToSend)});
    QVERIFY(window.OpenSendDialog() == nullptr);
    fixture.Gui.Load(FourSectionStyle());
    QVERIFY(button.isEnabled());
    QCOMPARE(fixture.Ports.Opens, 0); // no port is opened before the button is pressed
}

// The dialog opens at once and asks the keyboard from the event loop: the pair offered is the
// stand-in's (the synthesizer has no input), with its model and firmware, or what went wrong.
void TestMainWindowSend::DialogNamesTheKeyboardWithoutWaiting() {
    const struct {
        const char* Name;
        int NoAnswerAt; // the IPR left unanswered, -1 for none
        bool Opens;
        QString Shows; // a part of the keyboard's line
    } cases[] = {
        {"answers", -1, true, QStringLiteral("STAND-IN KBD, firmware 1.08")},
        {"no name", 0, true, QStringLiteral("No answer came from the keyboard in 4000 ms")},
        {"no firmware", 1, true, QStringLiteral("STAND-IN KBD")},
        {"held", -1, false,
         QStringLiteral(
             "cannot open the keyboard's ports (Device or resource busy); another program may hold them")},
    };
    for (const auto& c : cases) {
        SendFixture fixture;
        fixture.Opens = c.Opens;
        if (c.NoAnswerAt >= 0)
            fixture.Keyboard.Inject(StandInFault::NoAnswer, Action::Ipr, c.NoAnswerAt);
        fixture.LoadAndPress(FourSectionStyle());
        fixture.Gui.Messages.clear(); // the conversion's warnings
        SendDialog* dialog = fixture.Dialog();
        QVERIFY2(dialog != nullptr, c.Name);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->PortList()->count(), 1);
        QCOMPARE(dialog->PortList()->itemText(0), QString::fromLatin1(StandInPortName));
        QCOMPARE(dialog->RhythmBox()->minimum(), FirstUserRhythm);
        QCOMPARE(dialog->RhythmBox()->maximum(), LastUserRhythm);
        QVERIFY(dialog->VerifyBox()->isChecked());
        if (c.Opens) {
            QCOMPARE(dialog->KeyboardLabel()->text(), Text(Captions::AskingKeyboard));
            QVERIFY2(fixture.RunUntilIdentified(), c.Name);
        }
        QVERIFY2(dialog->KeyboardLabel()->text().contains(c.Shows),
                 qPrintable(dialog->KeyboardLabel()->text()));
        if (c.NoAnswerAt == 1)
            QVERIFY(!dialog->KeyboardLabel()->text().contains(QStringLiteral("firmware")));
        QVERIFY2(fixture.PortsClosed(), c.Name);
        QVERIFY(fixture.Gui.Messages.empty());
        for (const Action act : fixture.Heard())
            QVERIFY2(act == Action::Ipr, c.Name); // nothing but the questions before Send
    }
}

// A pair chosen while the first is still being asked: that question ends and its ports close
// before the other pair opens. Send pressed while the keyboard there is still asked waits for its
// answer, which would otherwise reach the send, and goes there.
void TestMainWindowSend::AnotherPortIsAskedAndSentTo() {
    SendFixture fixture;
    SysExQueue toComputer;
    KeyboardStandIn second{toComputer, fixture.Gui.Clock};
    second.ModelName = "SECOND KBD";
    fixture.Gui.Main().SetKeyboardAccess({[&] {
        return std::make_unique<TwoKeyboards>(
            std::make_unique<StandInKeyboardPorts>(fixture.Keyboard, fixture.ToComputer, true,
                                                   &fixture.Ports),
            std::make_unique<StandInKeyboardPorts>(second, toComputer, true, &fixture.Ports));
    }});
    fixture.LoadAndPress(FourSectionStyle());
    QPointer<SendDialog> dialog = fixture.Dialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->PortList()->count(), 2);
    QCOMPARE(dialog->PortList()->currentText(), QString::fromLatin1(StandInPortName));
    QCOMPARE(dialog->KeyboardLabel()->text(), Text(Captions::AskingKeyboard));
    dialog->PortList()->setCurrentIndex(1);
    QCOMPARE(dialog->PortList()->currentText(), QString::fromLatin1(SecondPortName));
    QCOMPARE(fixture.Ports.Opens, 2);
    QCOMPARE(fixture.Ports.HeardAtClose.size(), std::size_t{1}); // the first, before the second opened
    QCOMPARE(dialog->KeyboardLabel()->text(), Text(Captions::AskingKeyboard));

    fixture.Gui.Messages.clear();
    QVERIFY(fixture.Send(294, true));
    // Both questions were answered before the send began.
    QVERIFY(second.HeardMessages.size() > 3);
    QCOMPARE(ActionOf(second.HeardMessages[0].Message), Action::Ipr);
    QCOMPARE(ActionOf(second.HeardMessages[1].Message), Action::Ipr);
    QCOMPARE(ActionOf(second.HeardMessages[2].Message), Action::Sbs);
    QCOMPARE(fixture.Successes().size(), 1);
    QVERIFY2(fixture.Successes().front().startsWith(
                 QStringLiteral("Sent to user rhythm 294 on %1,").arg(QString::fromLatin1(SecondPortName))),
             qPrintable(fixture.Successes().front()));
    QVERIFY(second.Slots.count(294) == 1);
    QVERIFY(fixture.Keyboard.Slots.empty());
    QCOMPARE(fixture.Heard(), std::vector<Action>{Action::Ipr}); // the first keyboard was only asked
    QVERIFY(fixture.PortsClosed());
}

// What reaches the user rhythm is byte for byte what the AC7 save writes, the element chosen in
// the save's dialog included; the success says where, and the read-back only when it was done.
void TestMainWindowSend::SendStoresTheBytesOfTheAc7Save() {
    const struct {
        int Rhythm;
        bool Verify;
        const char* Says;
    } cases[] = {
        {300, true, "Sent to user rhythm 300 on %1, %2 bytes in %3 packets, read back identical."},
        {343, false, "Sent to user rhythm 343 on %1, %2 bytes in %3 packets."},
    };
    for (const auto& c : cases) {
        SendFixture fixture;
        int asked = 0;
        ChooseMainAForTheIntro(fixture, asked);
        fixture.Gui.Load(FourSectionStyle());
        const Bytes saved = SavedAc7(fixture);
        QVERIFY(!saved.empty());
        const Ac7Conversion plain = ConvertStyleToAc7(fixture.Gui.Ws(), {Ac7Generation::Twelve, nullptr});
        QVERIFY2(Ac7FileOf(plain).Bytes != saved, "the element chosen makes a file of its own");
        fixture.Gui.Messages.clear();
        QTest::mouseClick(fixture.Gui.Main().SendButton(), Qt::LeftButton);
        QCOMPARE(asked, 2);
        QPointer<SendDialog> dialog = fixture.Dialog();
        QVERIFY(dialog);
        fixture.Gui.Messages.clear(); // the conversion's warnings
        QVERIFY(fixture.RunUntilIdentified());
        QVERIFY(fixture.Send(c.Rhythm, c.Verify));

        QCOMPARE(fixture.Keyboard.Slots.at(c.Rhythm), saved);
        const std::size_t packets =
            (saved.size() + TransferFormat::MaxPacketData - 1) / TransferFormat::MaxPacketData;
        QCOMPARE(fixture.Successes(), QStringList{QString::fromLatin1(c.Says).arg(
                                          QString::fromLatin1(StandInPortName), QString::number(saved.size()),
                                          QString::number(packets))});
        QCOMPARE(fixture.Gui.Messages.size(), std::size_t{1});
        const std::vector<Action> heard = fixture.Heard();
        QCOMPARE(std::count(heard.begin(), heard.end(), Action::Hbr), std::ptrdiff_t{c.Verify ? 1 : 0});
        QCOMPARE(std::count(heard.begin(), heard.end(), Action::Hbs), static_cast<std::ptrdiff_t>(packets));
        QVERIFY(!fixture.Keyboard.InSession());
        QVERIFY(fixture.PortsClosed());
        QTRY_VERIFY(!dialog); // closed once the box has said it
        QVERIFY(!fixture.Progress.filter(QStringLiteral(" of %1 packets").arg(packets)).isEmpty());
        QVERIFY(fixture.Progress.front().startsWith(QStringLiteral("Sending: ")));
        QCOMPARE(fixture.Progress.filter(QStringLiteral("Reading back")).isEmpty(), !c.Verify);
    }
}

// The box of the conversion's warnings comes before the dialog, as the save's does, and a
// conversion the core refuses opens no port.
void TestMainWindowSend::ConversionWarningsComeFirst() {
    SendFixture fixture;
    bool dialogOpen = true;
    fixture.Gui.Main().Ui().SetMessageShower([&](QWidget*, const Message& message) {
        fixture.Gui.Messages.push_back(message);
        dialogOpen = fixture.Dialog() != nullptr;
    });
    fixture.LoadAndPress(FourSectionStyle());
    const Ac7Conversion ac7 = ConvertStyleToAc7(fixture.Gui.Ws(), {Ac7Generation::Twelve, nullptr});
    QVERIFY(!ac7.Warnings.empty());
    QCOMPARE(fixture.Gui.Messages.size(), std::size_t{1});
    QCOMPARE(fixture.Gui.Messages.front().Icon, QMessageBox::Information);
    QCOMPARE(fixture.Gui.Messages.front().Text, WarningsText(Text(Captions::SendWarnings), ac7.Warnings));
    QVERIFY(!dialogOpen);
    QVERIFY(fixture.Dialog() != nullptr);
    fixture.Dialog()->reject();
    QTRY_VERIFY(fixture.Dialog() == nullptr);
    QVERIFY(fixture.PortsClosed());

    // The element dialog's Cancel, and a section the style lacks, which the core refuses as the
    // save does: no send dialog, no port.
    for (const bool accept : {false, true}) {
        SendFixture refused;
        FileDialogs dialogs;
        dialogs.ChooseAc7Sections = [accept](QWidget*, const Workspace&, Ac7Generation,
                                             std::vector<Ac7ElementChoice>& choices) {
            choices = {{0, "Nowhere"}};
            return accept;
        };
        refused.Gui.Main().SetFileDialogs(dialogs);
        refused.LoadAndPress(FourSectionStyle());
        Ac7ConvertOptions options{Ac7Generation::Twelve};
        options.Sections = {{0, "Nowhere"}};
        const Ac7Conversion conversion = ConvertStyleToAc7(refused.Gui.Ws(), options);
        QVERIFY(!conversion.Ok());
        if (accept) {
            QCOMPARE(refused.Gui.Messages.size(), std::size_t{1});
            QVERIFY(refused.Gui.Messages.back().Text.startsWith(ShownText(conversion.Refusal)));
        } else {
            QVERIFY(refused.Gui.Messages.empty());
        }
        QVERIFY(refused.Dialog() == nullptr);
        QCOMPARE(refused.Ports.Opens, 0);
    }
}

// Each failure ends the send with a warning naming the port and saying why in the core's words,
// the session ended on the keyboard and the ports closed; the dialog stays for another try.
void TestMainWindowSend::FailuresAreSaidInTheCoresWords() {
    const struct {
        const char* Name;
        StandInFault Fault;
        Action Act;
        int At;
        int Times; // 0: no fault
        bool Opens;
        const char* Says;
    } cases[] = {
        {"rejects the start", StandInFault::Reject, Action::Sbs, 0, 1, true,
         "The keyboard answered RJC (reject) while the program waited for the answer to the start of the "
         "upload "
         "(SBS)."},
        {"rejects a packet", StandInFault::Reject, Action::Hbs, 2, 1, true,
         "The keyboard answered RJC (reject) while the program waited for the answer to packet 3 of"},
        {"takes no packet", StandInFault::Err, Action::Hbs, 1, 3, true, "did not take packet 2 of"},
        {"stops answering", StandInFault::NoAnswer, Action::Hbs, 4, 1, true,
         "No answer came from the keyboard in 4000 ms while the program waited for the answer to packet 5 "
         "of"},
        {"damages its read-back", StandInFault::BadCrc, Action::Hbs, 0, 3, true, "came damaged 3 times"},
        {"held by another program", StandInFault::NoAnswer, Action::Hbr, 0, 0, false,
         "cannot open the keyboard's ports (Device or resource busy); another program may hold them"},
    };
    for (const auto& c : cases) {
        SendFixture fixture;
        fixture.Opens = c.Opens;
        fixture.Keyboard.Inject(c.Fault, c.Act, c.At, c.Times);
        fixture.LoadAndPress(FourSectionStyle());
        QPointer<SendDialog> dialog = fixture.Dialog();
        QVERIFY2(dialog, c.Name);
        fixture.RunUntilIdentified();
        fixture.Gui.Messages.clear();
        QVERIFY2(fixture.Send(300, true), c.Name);

        QVERIFY2(fixture.Successes().isEmpty(), c.Name);
        QCOMPARE(fixture.Gui.Messages.size(), std::size_t{1});
        const Message& said = fixture.Gui.Messages.back();
        QCOMPARE(said.Icon, QMessageBox::Warning);
        QVERIFY2(said.Text.startsWith(QStringLiteral("%1: ").arg(QString::fromLatin1(StandInPortName))),
                 qPrintable(said.Text));
        QVERIFY2(said.Text.contains(QString::fromLatin1(c.Says)), qPrintable(said.Text));
        QVERIFY2(dialog && dialog->isVisible() && dialog->SendButton()->isEnabled(), c.Name);
        QVERIFY2(!fixture.Keyboard.InSession(), c.Name);
        QVERIFY2(fixture.PortsClosed(), c.Name);
    }
}

// Cancel, closing the dialog and closing the window during a send each cancel it: the dialog
// says the session is ending, the keyboard hears ESS and EBS last, and only then do the ports
// close; the window stays, and says the send was cancelled.
void TestMainWindowSend::CancelEndsTheSessionBeforeThePortsClose() {
    const struct {
        const char* Name;
        std::function<void(SendFixture&)> Cancel;
    } cases[] = {
        {"Cancel", [](SendFixture& f) { QTest::mouseClick(f.Dialog()->CancelButton(), Qt::LeftButton); }},
        {"the dialog's close", [](SendFixture& f) { f.Dialog()->close(); }},
        {"the window's close", [](SendFixture& f) { f.Gui.Main().close(); }},
    };
    for (const auto& c : cases) {
        SendFixture fixture;
        QVERIFY(fixture.Gui.ShowMain());
        fixture.Keyboard.Inject(StandInFault::NoAnswer, Action::Hbs, 3); // the send waits at packet 4
        fixture.LoadAndPress(FourSectionStyle());
        QPointer<SendDialog> dialog = fixture.Dialog();
        QVERIFY(fixture.RunUntilIdentified());
        fixture.Gui.Messages.clear();
        QTest::mouseClick(dialog->SendButton(), Qt::LeftButton);
        QVERIFY(fixture.RunUntil([&] { return dialog->ProgressBar()->value() == 3; }));
        const std::size_t closedBefore = fixture.Ports.HeardAtClose.size();

        c.Cancel(fixture);
        QVERIFY2(dialog && dialog->Sending(), c.Name);
        QCOMPARE(dialog->ProgressLabel()->text(), Text(Captions::EndingSession));
        QCOMPARE(fixture.Ports.HeardAtClose.size(), closedBefore); // still open while the session ends
        QVERIFY(fixture.RunUntil([&] { return !dialog->Sending(); }));

        const std::vector<Action> heard = fixture.Heard();
        QVERIFY(heard.size() >= 2);
        QCOMPARE(heard[heard.size() - 2], Action::Ess);
        QCOMPARE(heard.back(), Action::Ebs);
        QCOMPARE(std::count(heard.begin(), heard.end(), Action::Hbs), std::ptrdiff_t{4});
        QVERIFY(fixture.PortsClosed());
        QCOMPARE(fixture.Ports.HeardAtClose.back(), fixture.Keyboard.HeardMessages.size());
        QVERIFY(!fixture.Keyboard.InSession());
        QVERIFY(fixture.Successes().isEmpty());
        QCOMPARE(fixture.Gui.Messages.size(), std::size_t{1});
        QVERIFY2(fixture.Gui.Messages.back().Text.contains(
                     QStringLiteral("Cancelled while the program waited for the answer to packet 4 of")),
                 qPrintable(fixture.Gui.Messages.back().Text));
        QVERIFY2(fixture.Gui.Main().isVisible(), c.Name);
        QVERIFY(dialog && dialog->isVisible());
    }
}

// Where no pair of ports can be a keyboard, a box says so and no dialog opens.
void TestMainWindowSend::NoPortPairIsSaid() {
    const struct {
        const char* Name;
        bool Access;
    } cases[] = {{"outputs without inputs", true}, {"no ports at all", false}};
    for (const auto& c : cases) {
        SendFixture fixture;
        fixture.PairOffered = false;
        if (!c.Access)
            fixture.Gui.Main().SetKeyboardAccess({});
        fixture.LoadAndPress(FourSectionStyle());
        QVERIFY2(fixture.Dialog() == nullptr, c.Name);
        QVERIFY(!fixture.Gui.Messages.empty());
        QCOMPARE(fixture.Gui.Messages.back().Icon, QMessageBox::Warning);
        QCOMPARE(fixture.Gui.Messages.back().Text, Text(Captions::NoKeyboardPorts));
        QCOMPARE(fixture.Ports.Opens, 0);
        QVERIFY(fixture.Keyboard.HeardMessages.empty());
    }
}

QTEST_MAIN(TestMainWindowSend)
#include "tst_MainWindowSend.moc"
