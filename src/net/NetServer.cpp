#include "net/NetServer.h"

#include "common/CardMask.h"
#include "common/DlgManager.h"
#include "common/EventLoopFilter.h"
#include "common/LogHandler.h"
#include "net/ApiCall.h"
#include "net/BackgroundCalls.h"
#include "net/GlobalConfig.h"
#include "net/Libcurl.h"
#include "net/OvertakeMark.h"
#include "net/ReadMade.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QException>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QUrl>
#include <QUuid>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <initializer_list>
#include <iterator>
#include <memory>

namespace NetWorkUtls {

namespace {

NetServer::ClockSource s_clock;
NetServer::NonceSource s_nonce;
std::atomic<int> s_postsWaiting{0};   // POSTs whose attempt waits for its reply
std::atomic<quint64> s_callsSent{0};  // calls numbered in the order they went out
orv::ReadObserver s_readObserver;

qint64 nowMs()
{
    return s_clock ? s_clock() : QDateTime::currentMSecsSinceEpoch();
}

// How a member's value appears in the log.
enum class Shown {
    AsIs,
    Hidden,   // secrets and a guest's binding code: "***"
    Card,     // hand-card and staff-card numbers: the last four characters of each longer one
    Text,     // the server's message: the card uids and known numbers in it masked (orv::maskCardsInText)
};

// Every member name of every record passes here: told by its first letter before it is compared.
Shown shownAs(const QStringRef &name)
{
    if (name.size() < 3)
        return Shown::AsIs;
    const auto any = [&name](std::initializer_list<QLatin1String> names) {
        return std::any_of(names.begin(), names.end(), [&name](QLatin1String n) { return name == n; });
    };
    // Secrets and a guest's binding code are hidden; card numbers single, comma-joined ("cardnos") or
    // listed ("cards", "cardList") show their last four.
    switch (name.at(0).unicode()) {
    case 'b':
        return name == QLatin1String("billCard") ? Shown::Card : Shown::AsIs;
    case 'c':
        if (name == QLatin1String("cardUid"))
            return Shown::Hidden;
        return any({QLatin1String("cardNo"), QLatin1String("cardno"), QLatin1String("cardnos"),
                    QLatin1String("cards"), QLatin1String("cardList")})
            ? Shown::Card
            : Shown::AsIs;
    case 'd':
        return any({QLatin1String("deviceKey"), QLatin1String("deviceSecret")}) ? Shown::Hidden : Shown::AsIs;
    case 'h':
        return any({QLatin1String("hardCardNo"), QLatin1String("hardCardId")}) ? Shown::Card : Shown::AsIs;
    case 'm':
        return name == QLatin1String("msg") ? Shown::Text : Shown::AsIs;
    case 'p':
        return name == QLatin1String("passwd") ? Shown::Hidden : Shown::AsIs;
    case 'q':
        return name == QLatin1String("qrcode") ? Shown::Hidden : Shown::AsIs;
    case 's':
        return name == QLatin1String("secret") ? Shown::Hidden : Shown::AsIs;
    case 't':
        return name == QLatin1String("token") ? Shown::Hidden : Shown::AsIs;
    default:
        return Shown::AsIs;
    }
}

// Index just past the string literal that starts at `from` (a '"'), or the text's end.
int stringEnd(const QString &text, int from)
{
    const int n = text.size();
    for (int i = from + 1; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\\'))
            ++i;
        else if (c == QLatin1Char('"'))
            return i + 1;
    }
    return n;
}

// Index just past the JSON value that starts at `from`.
int valueEnd(const QString &text, int from)
{
    const int n = text.size();
    if (from >= n)
        return from;
    const QChar first = text.at(from);
    if (first == QLatin1Char('"'))
        return stringEnd(text, from);
    if (first == QLatin1Char('{') || first == QLatin1Char('[')) {
        int depth = 0;
        for (int i = from; i < n; ++i) {
            const QChar c = text.at(i);
            if (c == QLatin1Char('"')) {
                i = stringEnd(text, i) - 1;
            } else if (c == QLatin1Char('{') || c == QLatin1Char('[')) {
                ++depth;
            } else if (c == QLatin1Char('}') || c == QLatin1Char(']')) {
                if (--depth == 0)
                    return i + 1;
            }
        }
        return n;
    }
    int i = from;
    while (i < n) {
        const QChar c = text.at(i);
        if (c == QLatin1Char(',') || c == QLatin1Char('}') || c == QLatin1Char(']') || c.isSpace())
            break;
        ++i;
    }
    return i;
}

int skipSpace(const QString &text, int from)
{
    while (from < text.size() && text.at(from).isSpace())
        ++from;
    return from;
}

// How the member named by a key literal is shown; escapes in the name are resolved.
Shown shownAsKey(const QStringRef &literal)
{
    if (!literal.contains(QLatin1Char('\\')))
        return shownAs(literal.mid(1, literal.size() - 2));
    const QJsonDocument doc = QJsonDocument::fromJson("[" + literal.toUtf8() + "]");
    const QString name = doc.array().at(0).toString();
    return shownAs(QStringRef(&name));
}

// Whether masking notes the card members it masks: the request road notes what it reads from the
// parsed reply and request instead (numbersIn()), whatever their size.
thread_local bool t_noteWhileMasking = true;

// The text of a string literal's inside, its escapes read.
QString literalText(const QStringRef &inner)
{
    if (!inner.contains(QLatin1Char('\\')))
        return inner.toString();
    QJsonParseError error;
    const QJsonDocument read = QJsonDocument::fromJson("[\"" + inner.toUtf8() + "\"]", &error);
    return error.error == QJsonParseError::NoError ? read.array().at(0).toString() : inner.toString();
}

// Each comma-separated number of a text, masked; the text of a string literal or a bare number.
void appendMaskedCards(QString &out, const QStringRef &written)
{
    const QString text = literalText(written);
    out.append(QLatin1Char('"'));
    int from = 0;
    for (;;) {
        const int comma = text.indexOf(QLatin1Char(','), from);
        const QStringRef part = text.midRef(from, comma < 0 ? -1 : comma - from);
        if (t_noteWhileMasking)
            orv::noteCardNumber(part.toString());   // masked in every text from now on
        orv::appendMaskedCardNo(out, part);
        if (comma < 0)
            break;
        out.append(QLatin1Char(','));
        from = comma + 1;
    }
    out.append(QLatin1Char('"'));
}

void appendMasked(QString &out, const QString &text, int from, int to);

// A text member's value: the card numbers its words name masked. A literal with escapes is read
// and written again; anything but a text stays as it stands.
void appendMaskedText(QString &out, const QStringRef &value)
{
    if (!value.startsWith(QLatin1Char('"'))) {
        out.append(value);
        return;
    }
    const bool closed = value.size() >= 2 && value.endsWith(QLatin1Char('"'));
    const QStringRef inner = value.mid(1, closed ? value.size() - 2 : -1);
    if (closed && inner.contains(QLatin1Char('\\'))) {
        const QString read = QJsonDocument::fromJson("[" + value.toUtf8() + "]").array().at(0).toString();
        const QString masked = orv::maskCardsInText(read);
        if (masked == read) {
            out.append(value);
        } else {
            const QByteArray written = QJsonDocument(QJsonArray{masked}).toJson(QJsonDocument::Compact);
            out.append(QString::fromUtf8(written.mid(1, written.size() - 2)));
        }
        return;
    }
    out.append(QLatin1Char('"'));
    out.append(orv::maskCardsInText(inner.toString()));
    if (closed)
        out.append(QLatin1Char('"'));
}

// A card member's value: a text or number masked, each entry of a list too (records in a list are
// masked member by member); anything else as it stands.
void appendCardValue(QString &out, const QString &text, int from, int to)
{
    const QChar first = text.at(from);
    if (first == QLatin1Char('"')) {
        const bool closed = to - from >= 2 && text.at(to - 1) == QLatin1Char('"');
        appendMaskedCards(out, text.midRef(from + 1, to - from - (closed ? 2 : 1)));
    } else if (first == QLatin1Char('[')) {
        int i = from + 1;
        out.append(QLatin1Char('['));
        while (i < to) {
            const int start = qMin(skipSpace(text, i), to);
            out.append(text.midRef(i, start - i));
            if (start >= to)
                break;
            const QChar c = text.at(start);
            if (c == QLatin1Char(',') || c == QLatin1Char(']')) {
                out.append(c);
                i = start + 1;
                continue;
            }
            const int stop = qMin(valueEnd(text, start), to);
            if (stop == start) {
                out.append(text.midRef(start, to - start));
                break;
            }
            if (c == QLatin1Char('{') || c == QLatin1Char('['))
                appendMasked(out, text, start, stop);
            else
                appendCardValue(out, text, start, stop);
            i = stop;
        }
    } else if (first == QLatin1Char('-') || first.isDigit()) {
        appendMaskedCards(out, text.midRef(from, to - from));
    } else {
        out.append(text.midRef(from, to - from));
    }
}

// application/x-www-form-urlencoded form of one URL or body member: RFC 3986 unreserved
// characters stay, every other UTF-8 byte becomes %XX.
QString percentEncode(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// A large reply is logged in part, its first characters and its size, so that a day of board
// reloads fits the day's log and the errors among them stay. The text is masked before it is cut
// (a cut never splits a value that is masked), only as far as the cut needs.
constexpr int kMaxLoggedReplyChars = orv::kMaxLoggedChars;

QString replyForLog(const QByteArray &reply)
{
    // Only what masking may read is read as text (a character takes three bytes at most, a pair of
    // surrogates four): a board's reply of megabytes is not copied for 2,048 characters of it.
    const QString text = QString::fromUtf8(reply.left(3 * orv::maskedReach(kMaxLoggedReplyChars)));
    if (text.size() <= kMaxLoggedReplyChars)
        return maskMembers(text);
    // The uids and known numbers are masked before the cut too: a cut through one would keep a piece
    // of it that the log handler no longer knows for one.
    return orv::maskedHead(text, kMaxLoggedReplyChars,
                           [](const QString &part) { return orv::maskCardsInText(maskMembers(part)); })
        + QStringLiteral("...(reply of %1 bytes, the first %2 characters logged)")
              .arg(reply.size())
              .arg(kMaxLoggedReplyChars);
}

QString codeText(const QJsonValue &value);

// The last successful reply logged for each GET path (its digest and size, and the line that logged
// it): most reloads bring what the last one did, and the log needs it once per file (the log writer
// copies the line into a file that lacks it, orv::logRepeat).
struct LoggedReply
{
    QByteArray digest;
    int size = -1;
    orv::LoggedLine line;
    QDateTime loggedAt;
    QStringList noted;   // the card numbers it holds: the screen that shows them still uses them
};
QMutex s_loggedMutex;   // s_loggedReplies, s_failures
QHash<QString, LoggedReply> s_loggedReplies;
// The failures in a row of each path: a stuck server's repeats are one short line each.
QHash<QString, orv::FailureStreak> s_failures;
// The last call that ended on the thread (its URL without the query).
thread_local QString t_lastCall;

// A success whose "data" is missing, null or not of the JSON type its kind of result carries
// (`expected`; Undefined: none expected): spoiled, a failure (ApiRes::isSpoiled).
bool spoiledReply(const QJsonObject &object, QJsonValue::Type expected)
{
    return expected != QJsonValue::Undefined && object.value(QStringLiteral("data")).type() != expected;
}

// What makes two failed replies the same failure: the request, the HTTP status and the envelope's
// code and message (or the whole reply when it is not the server's JSON). Empty for a success; a
// spoiled one (`expected`: spoiledReply()) is a failure.
QByteArray failureOf(const QString &jsonText, int httpStatus, const QByteArray &reply,
                     const QJsonDocument &document, QJsonValue::Type expected)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    if (document.isObject()) {
        const QJsonObject object = document.object();
        const QString code = object.contains(QStringLiteral("code"))
            ? codeText(object.value(QStringLiteral("code")))
            : QString();
        const bool spoiled = code == orv::ResultCode::Ok && spoiledReply(object, expected);
        if (code == orv::ResultCode::Ok && !spoiled)
            return QByteArray();
        hash.addData((code + QLatin1Char('\n') + object.value(QStringLiteral("msg")).toString()).toUtf8());
        if (spoiled)
            hash.addData(QByteArray::number(int(object.value(QStringLiteral("data")).type())));
    } else {
        hash.addData(reply);
    }
    hash.addData(QByteArray::number(httpStatus) + '\n' + jsonText.toUtf8());
    return hash.result();
}

// A failure's record as the log keeps it when the disk has no room for the whole: the call, the
// envelope's code (the HTTP status of a reply that is not the server's JSON) and the first part of
// its message (or of the reply), masked before the cut.
QString failureBrief(qint64 elapsedMs, const QString &baseUrl, int httpStatus, const QByteArray &reply,
                     const QJsonDocument &document)
{
    using orv::kBriefChars;
    const QString call = QStringLiteral("(%1) %2").arg(QString::number(elapsedMs), baseUrl);
    if (!document.isObject()) {
        return QStringLiteral("%1 HTTP %2, reply: %3")
            .arg(call, QString::number(httpStatus),
                 orv::maskedHead(QString::fromUtf8(reply.left(16 * kBriefChars)), kBriefChars));
    }
    const QJsonObject object = document.object();
    const QString code = codeText(object.value(QStringLiteral("code")));
    return QStringLiteral("%1 code %2%3, msg: %4")
        .arg(call, code,
             code == orv::ResultCode::Ok ? QStringLiteral(" without its data") : QString(),
             orv::maskedHead(object.value(QStringLiteral("msg")).toString(), kBriefChars));
}

// A successful GET reply byte for byte the one last logged for its path: the line that logged it,
// its time and the numbers it read; false when it changed (the path then waits for its new line).
struct Unchanged
{
    orv::LoggedLine whole;
    QString at;
    QStringList read;
};

bool unchangedReply(const QString &baseUrl, const QByteArray &reply, Unchanged *unchanged)
{
    const QByteArray digest = QCryptographicHash::hash(reply, QCryptographicHash::Sha1);
    QMutexLocker lock(&s_loggedMutex);
    LoggedReply &last = s_loggedReplies[baseUrl];
    if (last.size != reply.size() || last.digest != digest || !last.loggedAt.isValid()) {
        last = LoggedReply{digest, int(reply.size()), orv::LoggedLine(), QDateTime(), QStringList()};
        return false;
    }
    *unchanged = Unchanged{last.line, last.loggedAt.toString(QStringLiteral("hh:mm:ss.zzz")), last.noted};
    return true;
}

// The reply of a GET was logged whole just now: later repeats name this line.
void noteLoggedWhole(const QString &baseUrl, const orv::LoggedLine &line, const QStringList &noted)
{
    QMutexLocker lock(&s_loggedMutex);
    LoggedReply &last = s_loggedReplies[baseUrl];
    last.line = line;
    last.loggedAt = line.stamp.isValid() ? line.stamp : QDateTime::currentDateTime();
    last.noted = noted;
}

// Members whose values are card or staff numbers: the card members the record masks, a card uid, and
// the staff numbers of a request or a record.
bool namesNumbers(const QString &name)
{
    const QStringRef ref(&name);
    if (ref.isEmpty())
        return false;
    switch (ref.at(0).unicode()) {
    case 'c':
        return ref == QLatin1String("cardUid") || shownAs(ref) == Shown::Card;
    case 'o':
        return ref == QLatin1String("operCode") || ref == QLatin1String("operNo")
            || ref == QLatin1String("operatorCode");
    case 's':
        return ref == QLatin1String("staffNo");
    case 'u':
        return ref == QLatin1String("user");
    case 'w':
        return ref == QLatin1String("workNo");
    default:
        return shownAs(ref) == Shown::Card;
    }
}

// The numbers under a JSON value, at any depth; `named`: the value is a numbers member's (a text, each
// of a comma-joined one, a number, each entry of a list).
void collectNumbers(const QJsonValue &value, bool named, QStringList &out)
{
    switch (value.type()) {
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it)
            collectNumbers(it.value(), namesNumbers(it.key()), out);
        break;
    }
    case QJsonValue::Array: {
        const QJsonArray array = value.toArray();
        for (const QJsonValue &entry : array)
            collectNumbers(entry, named, out);
        break;
    }
    case QJsonValue::String:
        if (named) {
            const QString text = value.toString();
            if (text.size() <= 4)
                break;
            if (text.contains(QLatin1Char(',')))
                out.append(text.split(QLatin1Char(','), Qt::SkipEmptyParts));
            else
                out.append(text);
        }
        break;
    case QJsonValue::Double:
        if (named) {
            const double number = value.toDouble();
            if (number == std::floor(number) && std::abs(number) < 1e15)
                out.append(QString::number(qint64(number)));
        }
        break;
    default:
        break;
    }
}

// The numbers a request names (cards, one logging in, a technician's), the operator's apart: those
// are kept all day, the operator code every call carries and the card or staff number of the last
// login that succeeded.
QStringList numbersSent(const QString &baseUrl, QJsonObject request, bool failed)
{
    orv::keepOperatorNumbers(QStringLiteral("operCode"), {request.take(QStringLiteral("operCode")).toString()});
    if (!failed && baseUrl.endsWith(QLatin1String("/baa00/login")))
        orv::keepOperatorNumbers(QStringLiteral("login"),
                             {request.value(QStringLiteral("cardUid")).toString(),
                              request.value(QStringLiteral("user")).toString()});
    QStringList numbers;
    collectNumbers(request, false, numbers);
    return numbers;
}

// The streaks of failures of a path, given this reply's failure (empty: a success): the line to log
// in place of the whole record (*instead), or the lines that end the streaks ahead of it, each with
// the whole line it stands for.
QVector<orv::FailureStreak::End> streakLines(const QString &subject, const QString &baseUrl,
                                             const QByteArray &failure, bool *instead)
{
    QMutexLocker lock(&s_loggedMutex);
    *instead = !failure.isEmpty();
    if (failure.isEmpty()) {
        const auto streak = s_failures.find(baseUrl);
        if (streak == s_failures.end())
            return {};
        const QVector<orv::FailureStreak::End> ends = streak->succeeded(subject);
        s_failures.erase(streak);
        return ends;
    }
    orv::FailureStreak &streak = s_failures[baseUrl];
    const QString repeat = streak.failed(failure, subject);
    if (repeat.isEmpty())
        return {};
    return {orv::FailureStreak::End{repeat, streak.whole()}};
}

// One exchange in the daily log: (elapsed), URL (a GET's with its JSON), request JSON, reply up to
// its first zero byte, a large one in part (replyForLog); the log writer puts the time and level
// in front of each line. A successful GET reply that repeats the last one of its path is one short
// line; so is a failure that repeats one of the last of its path (`failure`: failureOf()), and the
// first success after such repeats says how many came; each names the whole line it stands for, which
// the log writer copies into a file that lacks it (orv::logRepeat). A failure's record is a warning
// (so are its repeats; a success is debug, the end of a streak info) and goes with its short form
// (`brief`), which the log writer keeps when the disk has no room for the whole. The numbers the
// request and the whole reply name (`document`) are noted first, a success's kept for the screen that
// made the call (orv::keepShown); secrets are masked here, card and staff numbers in the server's
// message before it is cut; the log handler masks them wherever else they stand
// (orv::maskCardsInText), and the line is filled in one pass so that a "%1" inside the JSON or the
// reply stays text.
void logExchange(qint64 elapsedMs, const QString &baseUrl, NetMethod method, const QString &jsonText,
                 const QJsonObject &sentJson, const QByteArray &reply, const QJsonDocument &document,
                 const QByteArray &failure, const QString &brief)
{
    const bool failed = !failure.isEmpty();
    const QStringList sent = numbersSent(baseUrl, sentJson, failed);
    Unchanged unchanged;
    const bool same = !failed && method == Get && unchangedReply(baseUrl, reply, &unchanged);
    const QStringList read = same ? unchanged.read : numbersIn(document);
    // Read is noted, before anything of the exchange is logged: the handler masks them wherever they
    // stand; what a screen shows stays noted while it shows it.
    if (failed)
        orv::noteCardNumbers(sent + read);
    else
        orv::keepShown(baseUrl, sent + read);

    const QString json = maskMembers(jsonText);
    const QString logUrl = method == Get ? baseUrl + QStringLiteral("&data=") + json : baseUrl;
    bool instead = false;
    const QVector<orv::FailureStreak::End> streak = streakLines(
        QStringLiteral("(%1) %2").arg(QString::number(elapsedMs), baseUrl), baseUrl, failure, &instead);
    // A failure again is a warning; the success that ends a streak, info.
    for (const orv::FailureStreak::End &end : streak)
        orv::logRepeat(end.line, end.whole, instead ? QtWarningMsg : QtInfoMsg);
    if (instead && !streak.isEmpty())
        return;
    if (same) {
        orv::logRepeat(
            QStringLiteral("(%1) %2 reply unchanged, %3 bytes, as logged at %4")
                .arg(QString::number(elapsedMs), logUrl, QString::number(reply.size()), unchanged.at),
            unchanged.whole);
        return;
    }
    const int zero = reply.indexOf('\0');
    const QString replyText = replyForLog(zero < 0 ? reply : reply.left(zero));
    const QString record = QStringLiteral("(%1)\r\n%2\r\nparam:%3\r\n%4")
                               .arg(QString::number(elapsedMs), logUrl, json, replyText);
    if (failed) {
        const orv::LoggedLine line = orv::logFailure(record, brief);
        QMutexLocker lock(&s_loggedMutex);
        s_failures[baseUrl].loggedWhole(line);
    } else if (method == Get) {
        noteLoggedWhole(baseUrl, orv::logWhole(record), read);
    } else {
        qDebug().noquote() << record;
    }
}

// The envelope's code as text; a server that writes it as a number (0) means the same code ("0").
QString codeText(const QJsonValue &value)
{
    if (value.isDouble()) {
        const double number = value.toDouble();
        const qint64 whole = qint64(number);
        return double(whole) == number ? QString::number(whole) : QString::number(number);
    }
    return value.toString();
}

// The statuses a gateway or proxy answers with when the server behind it failed or did not answer
// in time.
bool isGatewayError(int httpStatus)
{
    return httpStatus == 502 || httpStatus == 503 || httpStatus == 504;
}

} // namespace

namespace {

void appendMasked(QString &out, const QString &text, int from, int to)
{
    int i = from;
    while (i < to) {
        const int quote = text.indexOf(QLatin1Char('"'), i);
        if (quote < 0 || quote >= to) {
            out.append(text.midRef(i, to - i));
            break;
        }
        out.append(text.midRef(i, quote - i));
        const int end = qMin(stringEnd(text, quote), to);
        const QStringRef literal = text.midRef(quote, end - quote);
        out.append(literal);
        i = end;

        const int colon = skipSpace(text, end);
        if (colon >= to || text.at(colon) != QLatin1Char(':') || literal.size() < 2
            || !literal.endsWith(QLatin1Char('"')))
            continue;
        const Shown shown = shownAsKey(literal);
        if (shown == Shown::AsIs)
            continue;
        const int valueStart = skipSpace(text, colon + 1);
        const int valueStop = qMin(valueEnd(text, valueStart), to);
        if (valueStop <= valueStart)
            continue;
        out.append(text.midRef(end, valueStart - end));
        if (shown == Shown::Hidden)
            out.append(QLatin1String("\"***\""));
        else if (shown == Shown::Text)
            appendMaskedText(out, text.midRef(valueStart, valueStop - valueStart));
        else
            appendCardValue(out, text, valueStart, valueStop);
        i = valueStop;
    }
}

}   // namespace

namespace {

// logReply() of a request whose JSON is at hand (`sent`, written as `jsonText`).
void logReplyOf(qint64 elapsedMs, const QString &baseUrl, NetMethod method, const QString &jsonText,
                const QJsonObject &sent, const QByteArray &reply, int httpStatus,
                const QJsonDocument &document, QJsonValue::Type expected)
{
    t_lastCall = baseUrl;
    const QByteArray failure = failureOf(jsonText, httpStatus, reply, document, expected);
    logExchange(elapsedMs, baseUrl, method, jsonText, sent, reply, document, failure,
                failure.isEmpty() ? QString()
                                  : failureBrief(elapsedMs, baseUrl, httpStatus, reply, document));
}

}   // namespace

void logReply(qint64 elapsedMs, const QString &baseUrl, NetMethod method, const QString &jsonText,
              const QByteArray &reply, int httpStatus, const QJsonDocument &document,
              QJsonValue::Type expectedData)
{
    logReplyOf(elapsedMs, baseUrl, method, jsonText, QJsonDocument::fromJson(jsonText.toUtf8()).object(),
               reply, httpStatus, document, expectedData);
}

QString maskMembers(const QString &text)
{
    t_noteWhileMasking = false;
    const QString masked = maskSecrets(text);
    t_noteWhileMasking = true;
    return masked;
}

QStringList numbersIn(const QJsonDocument &document)
{
    QStringList numbers;
    if (document.isArray())
        collectNumbers(document.array(), false, numbers);
    else if (document.isObject())
        collectNumbers(document.object(), false, numbers);
    return numbers;
}

QString lastCallUrl()
{
    return t_lastCall;
}

QString maskSecrets(const QString &text)
{
    if (!text.contains(QLatin1Char('"')))
        return text;
    QString out;
    out.reserve(text.size() + 64);
    appendMasked(out, text, 0, text.size());
    return out;
}

NetServer::NetServer(bool, QObject *parent)
    : QObject(parent)
{
}

NetServer::~NetServer() = default;

void NetServer::setClockSource(ClockSource clock)
{
    s_clock = std::move(clock);
}

void NetServer::setNonceSource(NonceSource nonce)
{
    s_nonce = std::move(nonce);
}

QString NetServer::getUuid()
{
    if (s_nonce)
        return s_nonce();
    return QUuid::createUuid().toString(QUuid::Id128);
}

QString NetServer::Auth(const QString &token, const QString &ts, const QString &nonce,
                        const QString &json, const QString &secret, const QString &deviceKey)
{
    const QString text = token + ts + nonce + json + deviceKey + secret;
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

QString NetServer::jsonVal2Str(const QJsonObject &json, const QString &key)
{
    const QJsonValue v = json.value(key);
    switch (v.type()) {
    case QJsonValue::String:
        return v.toString();
    case QJsonValue::Bool:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QJsonValue::Double:
        return QString::number(qRound64(v.toDouble()));
    default:
        return QString();
    }
}

void NetServer::chechAuth(const QString &path, QJsonObject &json)
{
    const auto &rulesByPath = GlobalConfig::getInstance()->authRules();
    const auto found = rulesByPath.constFind(path);
    if (found == rulesByPath.cend())
        return;
    QJsonArray codes;
    for (const QMap<QString, QString> &rule : found.value()) {
        if (rule.contains(QStringLiteral("code"))) {
            bool match = jsonVal2Str(json, rule.value(QStringLiteral("code")))
                         == rule.value(QStringLiteral("value"));
            const QString code1 = rule.value(QStringLiteral("code1"));
            if (match && !code1.isEmpty())
                match = jsonVal2Str(json, code1) == rule.value(QStringLiteral("value1"));
            if (match)
                codes.append(rule.value(QStringLiteral("acode")));
        } else {
            codes.append(rule.value(QStringLiteral("acode")));
        }
    }
    json.remove(QStringLiteral("acode"));
    if (!codes.isEmpty())
        json.insert(QStringLiteral("acode"), codes);
}

void NetServer::slotReceiveReplay(QNetworkReply *) {}

void NetServer::slotReceiveAsync(QNetworkReply *) {}

ApiRes *NetServer::send(BaseRequest &request, MakeResult make, FillResult fill)
{
    const quint64 seq = ++s_callsSent;
    // what the caller sent, before an authorisation adds its member
    const QJsonObject sentData = request.data;
    try {
        ApiRes *result = sendAttempts(request, make, fill);
        if (s_readObserver && result->code() == orv::ResultCode::Ok)
            s_readObserver(orv::ReadMade{request.method, request.path, sentData, seq, result});
        return result;
    } catch (const QException &e) {
        // The call that failed is the last one, whatever ended inside its wait.
        t_lastCall = GlobalConfig::getInstance()->apiUrl() + request.path;
        if (request.method == Post)
            GlobalConfig::getInstance()->setPostNonce(getUuid());
        ApiRes *result = make();
        result->setCode(orv::ResultCode::RequestFailed);
        result->setMsg(QString::fromUtf8(e.what()));
        return result;
    }
}

ApiRes *NetServer::sendAttempts(BaseRequest &request, MakeResult make, FillResult fill)
{
    GlobalConfig *config = GlobalConfig::getInstance();
    QElapsedTimer elapsed;
    elapsed.start();
    auth_struct saved;
    QString firstAsked;   // the server's words when it first asked for a supervisor
    const bool background = orv::BackgroundCalls::active();
    const orv::BackgroundCalls::Wait waiting;   // calls made inside this one's waits are not it
    // One that blocks input is the operator's: background work waiting around it is overtaken.
    if (!background && !isThread)
        orv::OvertakeMark::operatorCallStarted();

    for (;;) {
        // Nonce and time stamp.
        QString nonce;
        if (request.method == Get) {
            nonce = getUuid();
        } else {
            nonce = config->postNonce();
            if (s_postsWaiting > 0) {
                // The stored nonce is out with the POST that waits: a server that refuses a nonce
                // it has seen would refuse this one as a replay.
                nonce = getUuid();
            } else if (nonce.isEmpty()) {
                nonce = getUuid();
                config->setPostNonce(nonce);
            }
        }
        const QString ts = QString::number(nowMs() / 1000);

        // The terminal's identity first; the caller's members win.
        QJsonObject json;
        json.insert(QStringLiteral("appid"), config->appid());
        json.insert(QStringLiteral("deviceNo"), config->deviceNo());
        json.insert(QStringLiteral("operCode"), config->operCode());
        for (auto it = request.data.constBegin(); it != request.data.constEnd(); ++it)
            json.insert(it.key(), it.value());
        const QString jsonText =
            QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact));

        // URL and signature. Every member is encoded; the JSON text itself is signed and logged
        // as it stands.
        const QString base = config->apiUrl() + request.path;
        const auto signOf = [&](const QString &n) {
            return config->secret().isEmpty()
                ? QString()
                : Auth(config->token(), ts, n, jsonText, config->secret(), config->deviceSecret());
        };
        const auto urlOf = [&](const QString &n) {
            QString u = base;
            if (request.method == Get)
                u += QStringLiteral("?ts=") + ts + QStringLiteral("&nonce=") + n + QStringLiteral("&data=")
                     + percentEncode(jsonText);
            for (auto it = request.params.constBegin(); it != request.params.constEnd(); ++it)
                u += QLatin1Char('&') + percentEncode(it.key()) + QLatin1Char('=') + percentEncode(it.value());
            if (request.method == Get && !config->secret().isEmpty())
                u += QStringLiteral("&sign=") + signOf(n);
            return u;
        };
        const QString url = urlOf(nonce);
        const QString sign = signOf(nonce);
        // A GET tried again after the server closed the connection goes with a nonce of its own:
        // a server that took the first attempt refuses its nonce as a replay. (Drawn apart from
        // the nonces of the calls, which stay in their order.)
        QStringList retries;
        for (int attempt = 2; request.method == Get && attempt <= libcurl::kGetAttempts; ++attempt)
            retries << urlOf(QUuid::createUuid().toString(QUuid::Id128));

        // Wait object and form body.
        auto *wait = new EventLoopFilter;
        wait->setIsThread(isThread);
        QString body = QStringLiteral("data=") + percentEncode(jsonText) + QStringLiteral("&ts=")
                       + percentEncode(ts) + QStringLiteral("&nonce=") + percentEncode(nonce);
        if (!sign.isEmpty())
            body += QStringLiteral("&sign=") + sign;

        // The attempt: a worker thread of its own, the caller waits in a local loop that blocks
        // input unless the call is background work or the keep-alive.
        std::unique_ptr<libcurl> worker(new libcurl);
        const auto connection = QObject::connect(worker.get(), &QThread::finished, wait, &QEventLoop::quit);
        worker->setRetryUrls(retries);
        worker->api(url, request.headers, request.method, body, request.path);
        const bool post = request.method != Get;
        s_postsWaiting += post ? 1 : 0;
        wait->exec();
        s_postsWaiting -= post ? 1 : 0;
        // Normally the worker has ended here; an application exit also ends the loop early, and
        // the worker's outcome may only be read once it has.
        worker->wait();
        config->setPostNonce(getUuid());
        QObject::disconnect(connection);
        wait->deleteLater();

        auto releaseWorker = [&worker] {
            worker->quit();
            worker->wait();
            worker->exit(0);
            worker.reset();
        };

        // Transport failure: no exchange line.
        ApiRes *result = make();
        const int status = worker->getStatus();
        if (status != 0) {
            t_lastCall = base;
            releaseWorker();
            if (status == -1) {
                result->setCode(orv::ResultCode::ConnectError);
                result->setMsg(QStringLiteral("连接服务器失败，请检查网络是否正常"));
            } else if (status == libcurl::kSentTimedOut || status == libcurl::kSentClosed) {
                const bool timedOut = status == libcurl::kSentTimedOut;
                result->setCode(orv::ResultCode::OutcomeUnknown);
                result->setMsg(timedOut ? QStringLiteral("请求超时，结果未知，请核对后再操作")
                                        : QStringLiteral("连接中断，结果未知，请核对后再操作"));
                qWarning().noquote() << QStringLiteral("%1 %2 without an answer after it was sent: outcome unknown")
                                            .arg(request.path, timedOut ? QStringLiteral("timed out")
                                                                        : QStringLiteral("lost its connection"));
            } else {
                result->setCode(orv::ResultCode::RequestFailed);
                result->setMsg(QStringLiteral("请求失败"));
            }
            return result;
        }

        const QByteArray reply = worker->readAll();
        const int httpStatus = worker->httpStatus();
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(reply, &parseError);
        logReplyOf(elapsed.elapsed(), base, request.method, jsonText, json, reply, httpStatus, document,
                   result->expectedData());
        releaseWorker();

        // Not the server's answer (a proxy's error page, another program on the port): the code
        // stays empty, so no caller takes it for success, and the message says what came.
        if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
            // A gateway's error page to a POST that went out: the server behind it may have done it.
            if (request.method == Post && isGatewayError(httpStatus)) {
                result->setCode(orv::ResultCode::OutcomeUnknown);
                result->setMsg(QStringLiteral("网关错误(HTTP %1)，结果未知，请核对后再操作").arg(httpStatus));
                qWarning().noquote() << QStringLiteral("%1 answered by a gateway error (HTTP %2) after it was sent: outcome unknown")
                                            .arg(request.path).arg(httpStatus);
                return result;
            }
            result->setMsg(QStringLiteral("服务器应答无法识别(HTTP %1)，收到的不是服务器的数据").arg(httpStatus));
            return result;
        }

        // Envelope: the record is mapped only when "data" is there; code and msg always win.
        const QJsonObject object = document.object();
        if (object.contains(QStringLiteral("data"))) {
            fill(object, result);
            const QJsonValue data = object.value(QStringLiteral("data"));
            if (data.isObject())
                result->setDataKeys(data.toObject().keys());
        }
        QString code;
        if (object.contains(QStringLiteral("code"))) {
            code = codeText(object.value(QStringLiteral("code")));
            result->setCode(code);
        }
        if (object.contains(QStringLiteral("msg")))
            result->setMsg(object.value(QStringLiteral("msg")).toString());
        // A success without the data its kind of result carries is spoiled, not empty.
        const QJsonValue::Type expected = result->expectedData();
        result->setSpoiled(code == orv::ResultCode::Ok && spoiledReply(object, expected));

        // Supervisor authorisation, as often as the server asks; work the program does by itself
        // asks nobody, the answer is its failure.
        if (code == orv::ResultCode::NeedAuth) {
            if (background) {
                qInfo().noquote() << request.path << "needs a supervisor; not asked for background work";
            } else {
                // Asked again for the staff just named: the dialog says why (the server's own
                // words where they differ from its first question).
                QString why;
                if (saved.staffId.isEmpty())
                    firstAsked = result->msg();
                else
                    why = !result->msg().isEmpty() && result->msg() != firstAsked
                        ? result->msg()
                        : QStringLiteral("该员工没有授权权限");
                const auth_struct granted = DlgManager::getInstance()->showAuthDlg(why);
                if (!granted.staffId.isEmpty()) {
                    saved = granted;
                    request.data.insert(QStringLiteral("authOperater"), granted.staffId);
                    result->deleteLater();
                    continue;
                }
            }
        }
        result->setAuthId(saved.staffId);
        result->setAuthNo(saved.staffNo);
        result->setAuthName(saved.staffName);
        return result;
    }
}

} // namespace NetWorkUtls

void orv::setReadObserver(ReadObserver observer)
{
    NetWorkUtls::s_readObserver = std::move(observer);
}

quint64 orv::callsSent()
{
    return NetWorkUtls::s_callsSent;
}
