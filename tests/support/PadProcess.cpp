#include "PadProcess.h"

#include "EscPosDecoder.h"
#include "LocalVenue.h"
#include "StandinFeed.h"
#include "Waits.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <fcntl.h>
#include <unistd.h>

namespace orvtest {

PadProcess::PadProcess(LocalVenue &venue)
    : m_venue(venue)
    , m_reader(QStringLiteral("the serial reader stand-in"))
    , m_pad(QStringLiteral("orvane_pad"))
{
    QFile::setPermissions(m_run.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

PadProcess::~PadProcess()
{
    m_pad.end();
    m_reader.end(5000);
}

// Needs the port file the reader writes, so start() calls this only after its wait. False means a
// file could not be read or written, or an SQL statement failed.
bool PadProcess::writeSettings(const PadOptions &options)
{
    if (!m_venue.writeServerSettings(m_run.filePath(QStringLiteral("server-settings.ini")), options.terminal))
        return false;

    // the local settings: staff reader on the stand-in's port, receipts into a file
    QFile pty(m_run.filePath(QStringLiteral("staff-serial-pty")));
    if (!pty.open(QIODevice::ReadOnly))
        return false;
    QMap<QString, QString> rows{
        {QStringLiteral("staff_device_type"), QStringLiteral("0")},
        {QStringLiteral("staff_device_com"), QString::fromUtf8(pty.readAll()).trimmed()},
        {QStringLiteral("print"), receiptFile()}};
    // insert() replaces an existing key, so a caller's row wins over the harness's own, and the
    // UNIQUE code column never sees a duplicate.
    for (auto it = options.localSettings.begin(); it != options.localSettings.end(); ++it)
        rows.insert(it.key(), it.value());
    // Qt's connection names are shared by the whole process; the object's address keeps two live
    // pads apart.
    const QString connection = QStringLiteral("scenario-%1").arg(quintptr(this));
    bool ok = false;
    {
        // The inner block destroys the database handle and the query before removeDatabase(),
        // which would otherwise warn that the connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(m_run.filePath(QStringLiteral("orvane_pad.db")));
        if (db.open()) {
            QSqlQuery q(db);
            // Plain CREATE TABLE fails when the table exists, so this needs a run folder without
            // an earlier database.
            ok = q.exec(
                QStringLiteral("CREATE TABLE sys_config (id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,"
                               " code VARCHAR(128) NOT NULL UNIQUE,"
                               " value VARCHAR(128) NOT NULL DEFAULT(''))"));
            for (auto it = rows.begin(); ok && it != rows.end(); ++it) {
                q.prepare(QStringLiteral("INSERT INTO sys_config (code, value) VALUES (?, ?)"));
                q.addBindValue(it.key());
                q.addBindValue(it.value());
                ok = q.exec();
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return ok;
}

bool PadProcess::start(const PadOptions &options)
{
    if (!m_run.isValid() || !m_runtime.isValid() || m_venue.apiPort() <= 0)
        return false;
    m_reader.start(QStringLiteral(ORVANE_SERIAL_READER_BIN), {m_run.path()});
    const QString ptyFile = m_run.filePath(QStringLiteral("staff-serial-pty"));
    // The file may exist before its content does, hence the test on size. A fresh QFileInfo per
    // poll avoids a cached size.
    if (!waitFor(
            QStringLiteral("the serial reader stand-in's port"),
            [&] { return QFileInfo(ptyFile).size() > 0; }, 60000, [this] { return m_reader.endedHow(); }))
        return false;
    if (!writeSettings(options))
        return false;

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
    env.insert(QStringLiteral("ORVANE_SERVER_SETTINGS"),
               m_run.filePath(QStringLiteral("server-settings.ini")));
    env.insert(QStringLiteral("ORVANE_SSE_PORT"), QString::number(m_venue.ssePort()));
    env.insert(QStringLiteral("ORVANE_RUN_DIR"), m_run.path());
    env.insert(QStringLiteral("ORVANE_PRINTERS"), receiptFile());
    env.insert(QStringLiteral("ORVANE_START_DELAY_MS"), QStringLiteral("0"));
    env.insert(QStringLiteral("ORVANE_STARTUP_PROBE"), QStringLiteral("1"));
    // Values inherited from the shell that runs the tests would open a screen nobody asked for;
    // they return only through the options.
    env.remove(QStringLiteral("ORVANE_OPEN_FUNCTION"));
    env.remove(QStringLiteral("ORVANE_SMOKE_FUNCTION"));
    if (!options.openFunction.isEmpty())
        env.insert(QStringLiteral("ORVANE_OPEN_FUNCTION"), options.openFunction);
    if (!options.smokeFunction.isEmpty())
        env.insert(QStringLiteral("ORVANE_SMOKE_FUNCTION"), options.smokeFunction);
    // Merged last, so the caller's variables override those set above.
    env.insert(options.environment);
    m_pad.setProcessEnvironment(env);
    m_pad.setWorkingDirectory(m_run.path());
    m_pad.start(QStringLiteral(ORVANE_PAD_BIN), QStringList());
    return waitForMainPage();
}

bool PadProcess::waitForMainPage()
{
    return m_pad.waitForOutput("orvane_pad: main page shown", 120000);
}

bool PadProcess::waitForScreen(const QString &code)
{
    return m_pad.waitForOutput("orvane_pad: open: screen " + code.toUtf8() + " shown", 120000);
}

bool PadProcess::swipeStaffCard(const QString &card)
{
    // non-blocking: with no reader on the FIFO yet the open fails instead of hanging
    const QByteArray fifo = QFile::encodeName(m_run.filePath(QStringLiteral("staff-serial-in")));
    // O_CLOEXEC keeps child processes from inheriting the write end, which would hold the FIFO
    // open after the close below.
    const int fd = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    // "5A3C9E71" goes out as 10 bytes with its line ending, small enough for a pipe to take in one
    // piece.
    const QByteArray line = card.toLatin1() + "\r\n";
    const bool ok = ::write(fd, line.constData(), size_t(line.size())) == line.size();
    ::close(fd);
    return ok;
}

bool PadProcess::loginByCard(const QString &card, const QString &code)
{
    const QByteArray shown = "orvane_pad: open: screen " + code.toUtf8() + " shown";
    const QByteArray refused = "orvane_pad: open: login for " + code.toUtf8() + " ended without its screen";
    QElapsedTimer lastSwipe;
    return waitFor(
        QStringLiteral("%1's screen after the card %2").arg(code, card.right(4)),
        [&] {
            if (m_pad.outputContains(shown))
                return true;
            // The timer is invalid at first, so the first poll swipes at once and later ones wait
            // 1000 ms. A failed swipe is ignored because the next one retries.
            if (!lastSwipe.isValid() || lastSwipe.elapsed() >= 1000) {
                lastSwipe.restart();
                swipeStaffCard(card);
            }
            return false;
        },
        120000,
        [&] {
            // A refused login is reported ahead of the process's own end, with the venue's log to
            // show why.
            if (m_pad.outputContains(refused))
                return QStringLiteral("the login ended without the screen; %1").arg(m_venue.summary());
            return m_pad.endedHow();
        });
}

int PadProcess::finish()
{
    m_pad.end();
    // exitCode() means nothing after a crash exit, so the status is checked first.
    return m_pad.exitStatus() == QProcess::NormalExit ? m_pad.exitCode() : -1;
}

void PadProcess::queueHandCard(const QString &card)
{
    // The program gets this same folder as ORVANE_RUN_DIR.
    queueControlLine(m_run.path(), QStringLiteral("handcard"), card);
}

void PadProcess::queueScaleLine(const QString &line)
{
    queueControlLine(m_run.path(), QStringLiteral("scale"), line);
}

QStringList PadProcess::receipts() const
{
    // Decodes the whole file on each call, so the list is cumulative; a file not yet created reads
    // as no receipts.
    QFile f(receiptFile());
    return f.open(QIODevice::ReadOnly) ? decodeEscPos(f.readAll()) : QStringList();
}

}   // namespace orvtest
