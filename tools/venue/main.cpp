// orvane-venue: a local venue for the terminal to talk to (see tools/venue/VenueServer.h).
//
//   orvane-venue [--seed FILE] [--port N] [--sse-port N|none] [--port-file FILE]
//                [--rooms N] [--tick-ms N] [--session-minutes N]

#include "VenueServer.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStringList>

#include <csignal>
#include <cstdio>
#include <thread>

namespace {

// Written to stderr for --help as well as for errors, which keeps it apart from the addresses
// printed on stdout.
void usage()
{
    std::fputs("usage: orvane-venue [--seed FILE] [--port N] [--sse-port N|none] [--port-file FILE]\n"
               "                    [--rooms N] [--tick-ms N] [--session-minutes N] [--keepalive-ms N]\n"
               "  --port        API port (0, the default, picks a free one)\n"
               "  --sse-port    push stream port (default 16668; 0 picks a free one; none: API port only)\n"
               "  --port-file   write {\"apiPort\",\"ssePort\",\"appid\"} there once listening\n"
               "  --keepalive-ms  how often an idle push stream gets a comment line (default 15000)\n",
               stderr);
}

}   // namespace

// Exits with 0 after a normal stop or --help, with 2 for a bad argument, and with 1 if the seed,
// the start or the port file fails.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString seed = QCoreApplication::applicationDirPath() + QStringLiteral("/venue.json");
    QString portFile;
    int port = 0;
    int ssePort = 16668;
    int rooms = 0;
    int tickMs = 60000;
    int sessionMinutes = 240;
    int keepAliveMs = 15000;
    const QStringList args = app.arguments();
    // Options come in pairs: v is the argument after the option, and the extra ++i at the end
    // skips it. --help returns before the value check, so it needs none.
    for (int i = 1; i < args.size(); ++i) {
        const QString a = args.at(i);
        const QString v = i + 1 < args.size() ? args.at(i + 1) : QString();
        bool ok = true;
        if (a == QLatin1String("--seed")) {
            seed = v;
        } else if (a == QLatin1String("--port")) {
            port = v.toInt(&ok);
        } else if (a == QLatin1String("--sse-port")) {
            // "none" becomes -1 and leaves ok true, while other text that is not a number fails in
            // toInt.
            ssePort = v == QLatin1String("none") ? -1 : v.toInt(&ok);
        } else if (a == QLatin1String("--port-file")) {
            portFile = v;
        } else if (a == QLatin1String("--rooms")) {
            rooms = v.toInt(&ok);
        } else if (a == QLatin1String("--tick-ms")) {
            tickMs = v.toInt(&ok);
        } else if (a == QLatin1String("--session-minutes")) {
            sessionMinutes = v.toInt(&ok);
        } else if (a == QLatin1String("--keepalive-ms")) {
            keepAliveMs = v.toInt(&ok);
            // Zero and negative intervals are refused here as bad arguments.
            ok = ok && keepAliveMs > 0;
        } else if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            usage();
            return 0;
        } else {
            ok = false;
        }
        // The empty test catches an option at the end of the line without its value, such as a
        // final --port.
        if (!ok || v.isEmpty()) {
            std::fprintf(stderr, "orvane-venue: bad argument %s\n", qPrintable(a));
            usage();
            return 2;
        }
        ++i;
    }

    // Signals are taken by one thread with sigwait, so the server's threads never see them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    // A new thread inherits the signal mask of the one that creates it, so this must run before
    // the server starts any threads.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    venue::VenueServer server;
    QString error;
    if (!server.loadSeed(seed, &error)) {
        std::fprintf(stderr, "orvane-venue: %s\n", qPrintable(error));
        return 1;
    }
    // The default 0 leaves the rooms as the seed has them.
    if (rooms > 0)
        server.growRooms(rooms);
    server.setTickInterval(tickMs);
    server.setVerbose(true);
    server.setSessionMinutes(sessionMinutes);
    server.setKeepAliveInterval(keepAliveMs);
    if (!server.start(port, ssePort, &error)) {
        std::fprintf(stderr, "orvane-venue: %s\n", qPrintable(error));
        return 1;
    }
    const QString appid = server.state().value(QStringLiteral("store")).toString();
    if (!portFile.isEmpty()) {
        QSaveFile out(portFile);
        // Written after start because a port given as 0 is only known once the server listens.
        // Without a push port of its own, ssePort repeats the API port.
        const QJsonObject ports{
            {QStringLiteral("apiPort"), server.apiPort()},
            {QStringLiteral("ssePort"), server.ssePort() > 0 ? server.ssePort() : server.apiPort()},
            {QStringLiteral("pid"), qint64(QCoreApplication::applicationPid())}};
        // QSaveFile puts the data in place only on commit, so a script waiting for the file does
        // not read half of it.
        if (!out.open(QIODevice::WriteOnly) || out.write(QJsonDocument(ports).toJson()) < 0
            || !out.commit()) {
            std::fprintf(stderr, "orvane-venue: cannot write %s\n", qPrintable(portFile));
            return 1;
        }
    }
    std::printf(
        "orvane-venue: %s\n  API          http://127.0.0.1:%d/api\n  push stream  http://127.0.0.1:%d/sse\n"
        "  control      http://127.0.0.1:%d/__venue/state\n",
        qPrintable(appid), server.apiPort(), server.ssePort() > 0 ? server.ssePort() : server.apiPort(),
        server.apiPort());
    // Output to a pipe or file is buffered, so without the flush a waiting script would not see
    // the addresses yet.
    std::fflush(stdout);

    std::thread signalThread([&server, stopSignals] {
        int sig = 0;
        sigwait(&stopSignals, &sig);
        server.stop();
    });
    // Detached because a join would block in sigwait if the server quit without a signal.
    signalThread.detach();
    server.waitForQuit();
    // After a signal this is the second call to stop, the first coming from the signal thread, so
    // stop has to accept being called twice.
    server.stop();
    // a port file left behind would send scripts/venue to a venue that is gone
    if (!portFile.isEmpty())
        QFile::remove(portFile);
    return 0;
}
