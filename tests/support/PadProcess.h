#pragma once

// orvane_pad as a process of a scenario test, against a LocalVenue: its server settings point at
// the venue, its staff reader is the serial reader stand-in (cards swiped from the test), hand
// cards and weights go through the stand-ins' control files, receipts go to a file read back with
// the ESC/POS decoder. The program and the reader stand-in always end with the test.
//
//   orvtest::LocalVenue venue;           QVERIFY2(venue.start(), orvtest::lastWait());
//   orvtest::PadProcess pad(venue);
//   QVERIFY2(pad.start({"ROOMINFO_CTRL"}), orvtest::lastWait());    // that screen's login
//   QVERIFY2(pad.loginByCard("5A3C9E71", "ROOMINFO_CTRL"), orvtest::lastWait());
//   QVERIFY(pad.receipts().isEmpty());

#include "ChildProcess.h"

#include <QMap>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace orvtest {

class LocalVenue;

struct PadOptions
{
    // ORVANE_OPEN_FUNCTION: the function whose login and screen open once the main page is up
    // (any code, also those the menu never offers); empty: the program stays on the menu.
    QString openFunction;
    // ORVANE_SMOKE_FUNCTION: the same through the menu's tile, then quit (the smoke run).
    QString smokeFunction;
    // Local settings (sys_config rows) beside those the harness sets itself.
    QMap<QString, QString> localSettings;
    // More environment for the program.
    QProcessEnvironment environment;
    int terminal = 0;   // which terminal of the seed the program is
};

class PadProcess
{
public:
    explicit PadProcess(LocalVenue &venue);
    ~PadProcess();   // ends the program, then the reader stand-in

    // Prepares the run folder, starts the reader stand-in and the program, and waits for the
    // main page.
    bool start(const PadOptions &options = {});
    bool waitForMainPage();
    // The screen ORVANE_OPEN_FUNCTION asked for is on the stack.
    bool waitForScreen(const QString &code);
    // Swipes `card` on the staff reader (again every second: a swipe nobody listens for is
    // dropped) until the program reports `code`'s screen shown.
    bool loginByCard(const QString &card, const QString &code);
    // Ends the program (SIGTERM, then SIGKILL) and gives its exit code; -1 when a signal ended it.
    int finish();

    // One staff card on the serial reader; false when the reader has not opened its input yet.
    bool swipeStaffCard(const QString &card);
    // Queues a hand card or a scale line for the stand-in libraries.
    void queueHandCard(const QString &card);
    void queueScaleLine(const QString &line);

    // The receipts printed so far, decoded ("1x1|text|", "<cut>", ...).
    QStringList receipts() const;
    QString receiptFile() const { return m_run.filePath(QStringLiteral("receipts.prn")); }
    QString runDir() const { return m_run.path(); }
    // The program's standard output so far.
    QByteArray output() { return m_pad.output(); }
    ChildProcess &process() { return m_pad; }

private:
    bool writeSettings(const PadOptions &options);

    LocalVenue &m_venue;
    QTemporaryDir m_run;
    QTemporaryDir m_runtime;
    ChildProcess m_reader;
    ChildProcess m_pad;
};

}   // namespace orvtest
