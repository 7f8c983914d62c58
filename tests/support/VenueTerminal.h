#pragma once

// The terminal's own code, in the test process, against a LocalVenue: the server settings point
// at the venue, MainClass loads the initial configuration as at start-up, and operators log in
// through the login dialog's view model, so token, secret and permission map are the venue's.
// A screen's view model then runs against the venue as it would in the program.
//
//   orvtest::LocalVenue venue;            QVERIFY2(venue.start(), orvtest::lastWait());
//   orvtest::VenueTerminal terminal(venue);
//   QVERIFY(terminal.connect());
//   QVERIFY2(terminal.loginByCard("0001", "ROOMINFO_CTRL"), qPrintable(terminal.failure()));
//   auto speech = terminal.recordSpeech();          // what MainClass says, recorded
//   ... the screen's view model ...
//   QCOMPARE(venue.requestsTo("/bba01/openRoom").size(), 1);

#include "RecordingSpeech.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace orvtest {

class LocalVenue;

class VenueTerminal
{
public:
    explicit VenueTerminal(LocalVenue &venue, int terminal = 0);
    ~VenueTerminal();   // the login state is cleared, the settings variable restored

    // Server settings at the venue, then MainClass::initSysConfig(): store, menu, rights table.
    bool connect();
    // The staff member (by staff number in the seed) logs in for `function` with the card, or
    // with staff number and password; true when the login view model accepted the login.
    bool loginByCard(const QString &staffNo, const QString &function);
    bool loginWithPassword(const QString &staffNo, const QString &function);
    // The toasts shown during the last connect or login, for failure messages.
    QString failure() const { return m_failure; }

    // MainClass speaks through a recording engine from now on.
    std::shared_ptr<SpeechRecord> recordSpeech();

    // Cards as the readers hand them to MainClass: to the newest listener of each stack.
    void swipeStaffCard(const QString &card);
    void swipeHandCard(const QString &card);

    // Receipts go to a file of this terminal, through our printer library; `settings` adds local
    // printer settings such as "is_open_room_print". Call it before anything prints in this
    // process: the printer reads its settings once, when it is built. receipts() decodes what was
    // printed ("1x1|text|", "<cut>", ...), receiptText() the same as plain text;
    // clearReceipts() forgets what was printed so far.
    bool printToFile(const QMap<QString, QString> &settings = {});
    QStringList receipts() const;
    QString receiptText() const;
    void clearReceipts() const;

private:
    bool login(const QString &userNo, const QString &password, const QString &card, const QString &function);

    LocalVenue &m_venue;
    int m_terminal;
    QTemporaryDir m_dir;
    QByteArray m_savedSettingsPath;
    QString m_failure;
    QString m_receiptFile;
};

}   // namespace orvtest
