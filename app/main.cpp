// vorelin: the main window, with the log window and the settings editor beside it.
#include "app/AppWindows.h"
#include "app/Captions.h"
#include "app/FirstPaint.h"
#include "app/QtUiServices.h"
#include "midi/AudioPlugins.h"
#include "midi/SystemMidiOutput.h"
#include "platform/SteadyClock.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <cstring>
#include <memory>

namespace {
// Whether the command line asks only for the help or the version, which need no display: over a
// terminal without one they are printed instead of the window failing to start.
bool AsksForHelpOrVersion(int argc, char* argv[]) {
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i)
        for (const char* option : {"-h", "--help", "-?", "--help-all", "-v", "--version"})
            if (std::strcmp(argv[i], option) == 0)
                return true;
    return false;
}

void DescribeCommandLine(QCommandLineParser& parser) {
    QCoreApplication::setApplicationName(QStringLiteral("vorelin"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VORELIN_VERSION));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QString::fromUtf8(vorelin::Captions::CommandLineStyle),
                                 QString::fromUtf8(vorelin::Captions::CommandLineStyleHelp),
                                 QString::fromUtf8(vorelin::Captions::CommandLineStyleSyntax));
}
} // namespace

int main(int argc, char* argv[]) {
    if (AsksForHelpOrVersion(argc, argv)) {
        QCoreApplication text(argc, argv);
        QCommandLineParser parser;
        DescribeCommandLine(parser);
        parser.process(text); // prints and ends the program
    }
    QApplication app(argc, argv);
    QApplication::setDesktopFileName(QStringLiteral("vorelin"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/vorelin.png")));

    QCommandLineParser parser;
    DescribeCommandLine(parser);
    parser.process(app);

    // The ports are listed once, for the whole run, once the window has been painted: the MIDI
    // systems can take a while to answer. A machine without MIDI or sound lists what it has.
    const auto midi = vorelin::MakeSystemMidiOutput();
    vorelin::SteadyClock clock;
    auto windows = std::make_unique<vorelin::AppWindows>(*midi, clock, vorelin::PortListing::AfterFirstPaint);
    windows->Main.SetKeyboardAccess({vorelin::MakeSystemKeyboardPorts});
    vorelin::ReportFirstPaintWhenAsked(windows->Main);
    windows->Main.show();
    // The port list has asked for both audio plugins by then: one that would not load is said once,
    // and so is a sound font that the built-in synthesizer skips or the lack of one that loads.
    windows->Main.AfterFirstPaint([&windows] {
        QStringList reasons;
        for (const std::string& reason : vorelin::UnavailableAudioPlugins())
            reasons << QString::fromStdString(reason);
        for (const std::string& warning : vorelin::SoundFontWarnings())
            reasons << QString::fromStdString(warning);
        if (!reasons.isEmpty())
            vorelin::ShowModalMessage(&windows->Main, {QMessageBox::Warning,
                                                       QString::fromUtf8(vorelin::Captions::MessageTitle),
                                                       reasons.join(QLatin1Char('\n'))});
    });
    const QStringList styles = parser.positionalArguments();
    if (!styles.isEmpty()) {
        // Once the window is on the screen, so the load's messages open over it.
        windows->Main.AfterFirstPaint(
            [&windows, style = styles.front()] { windows->Main.LoadStyleFile(style); });
    }
    return app.exec();
}
