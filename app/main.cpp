// vorelin: the main window, with the log window and the settings editor beside it.
#include "app/AppWindows.h"
#include "app/Captions.h"
#include "app/FirstPaint.h"
#include "midi/SystemMidiOutput.h"
#include "platform/SteadyClock.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <QTimer>
#include <memory>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vorelin"));
    QApplication::setApplicationVersion(QStringLiteral(VORELIN_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("vorelin"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/vorelin.png")));

    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QString::fromUtf8(vorelin::Captions::CommandLineStyle),
                                 QString::fromUtf8(vorelin::Captions::CommandLineStyleHelp),
                                 QString::fromUtf8(vorelin::Captions::CommandLineStyleSyntax));
    parser.process(app);

    // The ports are listed once, for the whole run, once the window has been painted: the MIDI
    // systems can take a while to answer. A machine without MIDI or sound lists what it has.
    const auto midi = vorelin::MakeSystemMidiOutput();
    vorelin::SteadyClock clock;
    auto windows = std::make_unique<vorelin::AppWindows>(*midi, clock, vorelin::PortListing::AfterFirstPaint);
    vorelin::ReportFirstPaintWhenAsked(windows->Main);
    windows->Main.show();
    const QStringList styles = parser.positionalArguments();
    if (!styles.isEmpty()) {
        // Once the window is up, so the load's messages open over it.
        QTimer::singleShot(0, &windows->Main,
                           [&windows, style = styles.front()] { windows->Main.LoadStyleFile(style); });
    }
    return app.exec();
}
