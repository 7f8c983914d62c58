/*
 * Takes Qt messages, masks and stamps them and hands them to a LoggerThread. logWhole(),
 * logFailure() and logRepeat() leave a note in the thread-local t_next and then send an ordinary
 * Qt message; the handler consumes the note and picks the writer call from it. FailureStreak
 * counts repeats of a call's failures, so that its owner can log a short line instead of the full
 * one. prepareLog() deletes old files and installs the handler.
 */
#include "common/LogHandler.h"

#include "common/CardMask.h"
#include "common/LoggerThread.h"

#include <QAtomicPointer>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <utility>

namespace {
// Seven days: 7 x 86400.
constexpr qint64 kLogKeepSeconds = 604800;
}

namespace {
// `value` in decimal, `width` digits with leading zeros.
void appendDigits(QChar *&out, int value, int width)
{
    // Filled from the right: 7 in width 3 gives "007". Digits beyond the width are dropped at the
    // front, so the write stays within its field.
    for (int i = width - 1; i >= 0; --i) {
        out[i] = QChar('0' + value % 10);
        value /= 10;
    }
    out += width;
}
}   // namespace

QString stampedLine(QtMsgType type, const QString &msg, const QDateTime &at)
{
    QLatin1String level("debug");
    switch (type) {
    case QtDebugMsg:
        break;
    case QtInfoMsg:
        level = QLatin1String("info");
        break;
    case QtWarningMsg:
        level = QLatin1String("warning");
        break;
    case QtCriticalMsg:
        level = QLatin1String("critical");
        break;
    case QtFatalMsg:
        level = QLatin1String("fatal");
        break;
    }
    // "yyyy-MM-dd hh:mm:ss.zzz <level> ", written by hand: every line of the program passes here.
    const QDate date = at.date();
    const QTime time = at.time();
    // Must equal the number of characters written below, since the buffer starts uninitialised: 24
    // for the date, the time and the space after them, then the level and one more space. "info"
    // makes 29.
    QString stamp(24 + level.size() + 1, Qt::Uninitialized);
    QChar *out = stamp.data();
    appendDigits(out, date.year(), 4);
    *out++ = QLatin1Char('-');
    appendDigits(out, date.month(), 2);
    *out++ = QLatin1Char('-');
    appendDigits(out, date.day(), 2);
    *out++ = QLatin1Char(' ');
    appendDigits(out, time.hour(), 2);
    *out++ = QLatin1Char(':');
    appendDigits(out, time.minute(), 2);
    *out++ = QLatin1Char(':');
    appendDigits(out, time.second(), 2);
    *out++ = QLatin1Char('.');
    appendDigits(out, time.msec(), 3);
    *out++ = QLatin1Char(' ');
    for (const char c : level)
        *out++ = QLatin1Char(c);
    *out++ = QLatin1Char(' ');
    // Each line of a message ("\r\n", "\r" or "\n" ends one) gets the stamp: a reader (or grep) sees
    // the time of every line.
    QString line;
    line.reserve(stamp.size() + msg.size());
    line += stamp;
    const int n = msg.size();
    int from = 0;
    for (int i = 0; i < n; ++i) {
        const QChar c = msg.at(i);
        if (c != QLatin1Char('\n') && c != QLatin1Char('\r'))
            continue;
        line.append(msg.midRef(from, i - from));
        line.append(QLatin1Char('\n'));
        line.append(stamp);
        // "\r\n" counts as one end: "a\r\nb" gives two stamped lines, "a\n\nb" three, the middle
        // one with only its stamp.
        if (c == QLatin1Char('\r') && i + 1 < n && msg.at(i + 1) == QLatin1Char('\n'))
            ++i;
        from = i + 1;
    }
    line.append(msg.midRef(from));
    return line;
}

namespace {
// Kept per thread, so lastLogStamp() gives the time of the calling thread's own last message, and
// an invalid time before its first.
thread_local QDateTime t_lastStamp;

// What the next message of the thread is to the writer: set by orv::logWhole and orv::logRepeat
// around their message, read by the handler.
struct NextLine
{
    bool whole = false;
    const orv::LoggedLine *repeats = nullptr;
    orv::LoggedLine *logged = nullptr;   // takes a whole line
    const QString *brief = nullptr;      // a failure's short form
};
thread_local NextLine t_next;

QAtomicPointer<LoggerThread> g_writer;

LoggerThread *writer()
{
    // A writer set through setLogWriter() wins, and null goes back to the shared instance. The
    // acquire pairs with the release there, so a thread that sees the pointer also sees the object
    // set up before it.
    LoggerThread *set = g_writer.loadAcquire();
    return set ? set : LoggerThread::instance();
}

// Sets what the thread's next message is for the length of one message.
class NextLineScope
{
public:
    explicit NextLineScope(const NextLine &next)
        : m_outer(std::exchange(t_next, next))
    {
    }
    // Puts the outer note back even if no handler took this one, so it cannot stick to an
    // unrelated later message.
    ~NextLineScope() { t_next = m_outer; }
    NextLineScope(const NextLineScope &) = delete;
    NextLineScope &operator=(const NextLineScope &) = delete;

private:
    NextLine m_outer;
};
}   // namespace

namespace {
// A failure's short form as the log writes it: one line, masked, with the time and level of the
// message it stands for.
QString briefLine(QtMsgType type, const QString &brief)
{
    QString head = orv::maskCardsInText(brief);
    for (QChar &c : head) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    }
    // Relies on logerOutput() having set t_lastStamp first, which gives both forms of a failure
    // the same time.
    return stampedLine(type, head, t_lastStamp);
}
}   // namespace

QDateTime lastLogStamp()
{
    return t_lastStamp;
}

void logerOutput(QtMsgType type, const QMessageLogContext &context, const QString &msg)
{
    // The note is cleared as it is taken, so a message logged by this thread while this one is
    // being handled counts as an ordinary line.
    Q_UNUSED(context)
    const NextLine next = std::exchange(t_next, NextLine());
    t_lastStamp = QDateTime::currentDateTime();
    // Masked before anything else uses the text, so the copy kept in a LoggedLine is masked too.
    QString line = stampedLine(type, orv::maskCardsInText(msg), t_lastStamp);
    LoggerThread *target = writer();
    if (type == QtFatalMsg) {
        // Qt ends the program after a fatal message, so this line takes the flushing call whatever
        // the note says.
        target->logAndFlush(line);
    } else if (next.whole && next.logged) {
        const QString brief = next.brief ? briefLine(type, *next.brief) : QString();
        *next.logged = orv::LoggedLine{0, line, brief, t_lastStamp, next.logged->failure};
        // The line may be moved now because *next.logged already holds its own copy. The id stays
        // 0 until the writer returns one.
        next.logged->id = target->logWhole(std::move(line), brief);
    } else if (next.repeats && next.repeats->id != 0) {
        // A whole line with id 0 has nothing to refer to, so its repeat does not come here and is
        // logged by its type below.
        target->logRepeat(std::move(line), next.repeats->id, next.repeats->text, next.repeats->brief);
    } else if (type == QtWarningMsg || type == QtCriticalMsg) {
        // A warning is a failure: on a disk without room for it, its short form is written.
        target->logWhole(std::move(line), briefLine(type, orv::maskedHead(msg, orv::kBriefChars)));
    } else {
        target->log(std::move(line));
    }
}

void orv::setLogWriter(LoggerThread *writer)
{
    g_writer.storeRelease(writer);
}

orv::LoggedLine orv::logWhole(const QString &message)
{
    LoggedLine logged;
    {
        const NextLineScope scope(NextLine{true, nullptr, &logged, nullptr});
        // The handler runs within this statement and fills `logged` through the pointer in the
        // note.
        qDebug().noquote() << message;
    }
    return logged;
}

orv::LoggedLine orv::logFailure(const QString &message, const QString &brief)
{
    LoggedLine logged;
    // Set before the message goes out, because the handler carries the flag over into the line it
    // builds.
    logged.failure = true;
    {
        const NextLineScope scope(NextLine{true, nullptr, &logged, &brief});
        qWarning().noquote() << message;
    }
    return logged;
}

void orv::logRepeat(const QString &message, const LoggedLine &whole)
{
    logRepeat(message, whole, whole.failure ? QtWarningMsg : QtDebugMsg);
}

void orv::logRepeat(const QString &message, const LoggedLine &whole, QtMsgType type)
{
    const NextLineScope scope(NextLine{false, &whole, nullptr, nullptr});
    switch (type) {
    case QtInfoMsg:
        qInfo().noquote() << message;
        break;
    // Repeats of critical and fatal lines go out as warnings; a real fatal message would end the
    // program.
    case QtWarningMsg:
    case QtCriticalMsg:
    case QtFatalMsg:
        qWarning().noquote() << message;
        break;
    case QtDebugMsg:
        qDebug().noquote() << message;
        break;
    }
}

// An empty result means a new failure: the caller logs it in full and passes that line to
// loggedWhole(). With room for both kinds, failures A, A, B, A give "", 2 times, "", 3 times.
// m_current remembers the kind just met for loggedWhole() and whole().
QString orv::FailureStreak::failed(const QByteArray &failure, const QString &subject)
{
    ++m_seen;
    for (int i = 0; i < m_kinds.size(); ++i) {
        Kind &kind = m_kinds[i];
        if (kind.failure != failure)
            continue;
        m_current = i;
        kind.seen = m_seen;
        ++kind.times;
        return QStringLiteral("%1 same failure again, %2 times since %3")
            .arg(subject, QString::number(kind.times), kind.since.toString(QStringLiteral("hh:mm:ss")));
    }
    // A new failure of the call: its own streak, in place of the one seen longest ago.
    if (m_kinds.size() < kKinds) {
        m_kinds.append(Kind());
        m_current = m_kinds.size() - 1;
    } else {
        // `seen` is a running number, not a clock, so ties cannot occur. A kind pushed out loses
        // its count and starts again at 1 if it returns.
        const auto oldest = std::min_element(m_kinds.cbegin(), m_kinds.cend(),
                                             [](const Kind &a, const Kind &b) { return a.seen < b.seen; });
        m_current = int(oldest - m_kinds.cbegin());
    }
    m_kinds[m_current] = Kind{failure, 1, QDateTime::currentDateTime(), LoggedLine(), m_seen};
    return QString();
}

void orv::FailureStreak::loggedWhole(const LoggedLine &line)
{
    if (m_current < 0)
        return;
    Kind &kind = m_kinds[m_current];
    kind.whole = line;
    // Takes the time stamped in the log, so that "since" in later texts matches the line a reader
    // will look for.
    if (line.stamp.isValid())
        kind.since = line.stamp;
}

const orv::LoggedLine &orv::FailureStreak::whole() const
{
    static const LoggedLine none;
    // The reference points into m_kinds, so it holds only until the next failed() or succeeded().
    return m_current < 0 ? none : m_kinds.at(m_current).whole;
}

QVector<orv::FailureStreak::End> orv::FailureStreak::succeeded(const QString &subject)
{
    // Success ends all streaks at once; the same failure afterwards counts as new.
    QVector<Kind> kinds = std::exchange(m_kinds, QVector<Kind>());
    m_current = -1;
    std::stable_sort(kinds.begin(), kinds.end(),
                     [](const Kind &a, const Kind &b) { return a.since < b.since; });
    QVector<End> ends;
    for (Kind &kind : kinds) {
        // A failure met once had no repeats to sum up, so it gets no closing text.
        if (kind.times < 2)
            continue;
        ends.append(End{
            QStringLiteral("%1 succeeded again after the same failure %2 times since %3")
                .arg(subject, QString::number(kind.times), kind.since.toString(QStringLiteral("hh:mm:ss"))),
            std::move(kind.whole)});
    }
    return ends;
}

void removeExpiredLogs(const QString &logDir, qint64 nowSecs)
{
    const QDir dir(logDir);
    if (!dir.exists())
        return;
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        if (!entry.isFile())
            continue;
        // A file aged exactly the limit stays, and so does one dated in the future, whose age is
        // negative.
        if (nowSecs - entry.lastModified().toSecsSinceEpoch() > kLogKeepSeconds)
            QFile::remove(entry.absoluteFilePath());
    }
}

void prepareLog()
{
    // Runs before the handler is installed, so Qt messages raised during the removal do not pass
    // through logerOutput().
    removeExpiredLogs(LoggerThread::logDirectory(), QDateTime::currentSecsSinceEpoch());
    qInstallMessageHandler(logerOutput);
}
