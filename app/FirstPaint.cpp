/*
 * Watches a window through an event filter when an environment variable is set, prints the time
 * once the first paint is over and ends the event loop.
 */
#include "app/FirstPaint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdio>

namespace vorelin {

namespace {
constexpr const char* FirstPaintVariable = "VORELIN_FIRST_PAINT";

class FirstPaintReporter : public QObject {
public:
    // The window is the parent and deletes the reporter with itself.
    explicit FirstPaintReporter(QWidget& window) : QObject(&window), m_window(window) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &m_window && event->type() == QEvent::Paint && !m_reported) {
            // Set before the timer fires, so a second paint in between does not print a second
            // line.
            m_reported = true;
            // The paint of every control and the flush to the window system follow this event
            // before the event loop runs again.
            QTimer::singleShot(0, this, [] {
                const auto now = std::chrono::system_clock::now().time_since_epoch();
                std::fprintf(stderr, "first paint: %lld\n",
                             static_cast<long long>(
                                 std::chrono::duration_cast<std::chrono::microseconds>(now).count()));
                QCoreApplication::quit();
            });
        }
        // The event goes on to the window, which still has to paint itself.
        return false;
    }

private:
    QWidget& m_window;
    bool m_reported = false;
};
} // namespace

void ReportFirstPaintWhenAsked(QWidget& window) {
    // The variable only has to exist; its value is not read.
    if (qEnvironmentVariableIsSet(FirstPaintVariable))
        window.installEventFilter(new FirstPaintReporter(window));
}

} // namespace vorelin
