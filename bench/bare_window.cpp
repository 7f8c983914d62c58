// The floor of the start-up benchmark: a bare Qt Quick Controls 2 window with one button.
// Prints its steps with the steady clock in microseconds (as orvane_pad does under its start-up
// probe), one line at its first frame, and exits.
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include <chrono>
#include <cstdio>

namespace {

void mark(const char *step)
{
    const auto now = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    std::printf("bare: at %lld %s\n", static_cast<long long>(now.count()), step);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    mark("main");
    QGuiApplication app(argc, argv);
    mark("application");
    QQmlApplicationEngine engine;
    engine.loadData(R"(
import QtQuick 2.15
import QtQuick.Controls 2.15
ApplicationWindow {
    visible: true
    width: 1280
    height: 800
    Button { anchors.centerIn: parent; text: "OK" }
}
)");
    mark("loaded");
    if (engine.rootObjects().isEmpty())
        return 1;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
    QObject::connect(
        window, &QQuickWindow::frameSwapped, &app,
        [] {
            static bool shown = false;
            if (shown)
                return;
            shown = true;
            mark("frame");
            std::fputs("bare window shown\n", stdout);
            std::fflush(stdout);
            QCoreApplication::exit(0);
        },
        Qt::QueuedConnection);
    return app.exec();
}
