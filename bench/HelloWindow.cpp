// The yardstick of the start-up benchmark (scripts/dev/startup-bench.sh): a Qt hello-world window,
// built as the program is, reporting its first paint the same way.
#include "app/FirstPaint.h"

#include <QApplication>
#include <QLabel>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QLabel hello(QStringLiteral("Hello, world"));
    vorelin::ReportFirstPaintWhenAsked(hello);
    hello.show();
    return app.exec();
}
