/*
 * Starts a venue server as a child process for tests and talks to it over HTTP on 127.0.0.1.
 * start() merges an overlay into the seed file, launches the process on the result and reads back
 * the ports it got, while attach() takes over the ports and seed of a venue that already runs. One
 * of the two has to come first: the lookups of terminals and staff read m_seed, and the control
 * calls need m_apiPort. Those calls go through control(), which answers a failed request with an
 * empty object, so callers see a failure as "nothing there".
 */
#include "LocalVenue.h"

#include "Waits.h"

#include <httplib.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QSettings>

namespace orvtest {

namespace {

// A file that can't be opened, invalid JSON and a top-level array all give the same empty object.
QJsonObject readJsonFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
}

}   // namespace

LocalVenue::LocalVenue()
    : m_process(QStringLiteral("the venue"))
{
    // The hook captures this, so it must not outlive the object. Before the API port is known,
    // control() returns at once and no quit request is sent.
    m_process.stopGently = [this] { control("POST", QStringLiteral("quit")); };
}

LocalVenue::~LocalVenue()
{
    // The order matters: the process is ended while the hook can still ask it to quit. The hook is
    // then cleared because m_process is destroyed after this body and must not call back into a
    // partly destroyed object.
    stop();
    m_process.stopGently = nullptr;
}

QString LocalVenue::seedPath()
{
    return QStringLiteral(ORVANE_VENUE_SEED);
}

QJsonObject LocalVenue::seed()
{
    return readJsonFile(seedPath());
}

// Objects are merged key by key at any depth; anything else in the overlay, arrays included,
// replaces the base value whole. Base {"store":{"appid":"a","pwd_key":"k"}} with overlay
// {"store":{"appid":"b"}} gives {"store":{"appid":"b","pwd_key":"k"}}. A null in the overlay is
// stored as null and doesn't remove the key.
QJsonObject LocalVenue::merged(const QJsonObject &base, const QJsonObject &overlay)
{
    QJsonObject out = base;
    for (auto it = overlay.begin(); it != overlay.end(); ++it) {
        if (it.value().isObject() && out.value(it.key()).isObject())
            out.insert(it.key(), merged(out.value(it.key()).toObject(), it.value().toObject()));
        else
            out.insert(it.key(), it.value());
    }
    return out;
}

bool LocalVenue::start(const QJsonObject &overlay, const QStringList &extraArgs)
{
    if (!m_dir.isValid())
        return false;
    m_seed = merged(seed(), overlay);
    const QString seedFile = m_dir.filePath(QStringLiteral("venue.json"));
    // QSaveFile puts the file in place only on commit(), so the seed must be committed before the
    // process is started with its path.
    QSaveFile out(seedFile);
    if (!out.open(QIODevice::WriteOnly) || out.write(QJsonDocument(m_seed).toJson()) < 0 || !out.commit())
        return false;
    const QString portFile = m_dir.filePath(QStringLiteral("venue.ports"));
    QStringList args{QStringLiteral("--seed"),      seedFile,
                     QStringLiteral("--port"),      QStringLiteral("0"),
                     QStringLiteral("--sse-port"),  QStringLiteral("0"),
                     QStringLiteral("--port-file"), portFile};
    m_process.start(QStringLiteral(ORVANE_VENUE_BIN), args + extraArgs);
    // the port file is written once both ports listen, before the banner
    if (!m_process.waitForOutput("control"))
        return false;
    // A missing file or key turns into port 0, which the check below reports as a failed start.
    const QJsonObject ports = readJsonFile(portFile);
    m_apiPort = ports.value(QStringLiteral("apiPort")).toInt();
    m_ssePort = ports.value(QStringLiteral("ssePort")).toInt();
    return m_apiPort > 0 && m_ssePort > 0;
}

void LocalVenue::stop()
{
    m_process.end();
}

void LocalVenue::attach(int apiPort, int ssePort, const QJsonObject &seed)
{
    m_seed = seed;
    m_apiPort = apiPort;
    m_ssePort = ssePort;
    m_attached = true;
}

QString LocalVenue::apiUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1/api").arg(m_apiPort);
}

QString LocalVenue::sseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1/sse").arg(m_ssePort);
}

// An index out of range gives an empty object.
QJsonObject LocalVenue::terminal(int index) const
{
    return m_seed.value(QStringLiteral("terminals")).toArray().at(index).toObject();
}

QString LocalVenue::appid() const
{
    return m_seed.value(QStringLiteral("store")).toObject().value(QStringLiteral("appid")).toString();
}

// Looks through the groups that are arrays first. "technicians" is an object, so toArray() makes
// it empty in this loop and it is handled below. An unknown number gives an empty object.
QJsonObject LocalVenue::staff(const QString &staffNo) const
{
    const QJsonObject groups = m_seed.value(QStringLiteral("staff")).toObject();
    for (auto group = groups.begin(); group != groups.end(); ++group) {
        for (const QJsonValue &v : group.value().toArray()) {
            if (v.toObject().value(QStringLiteral("staffNo")).toString() == staffNo)
                return v.toObject();
        }
    }
    // The technicians are generated from one entry, as the venue does: numbered from firstNo, the
    // card the prefix and the number in four hex digits, one password.
    const QJsonObject tech = groups.value(QStringLiteral("technicians")).toObject();
    const QJsonArray names = tech.value(QStringLiteral("names")).toArray();
    const int firstNo = tech.value(QStringLiteral("firstNo")).toInt(801);
    bool ok = false;
    const int no = staffNo.toInt(&ok);
    // With firstNo 801 and three names, 801 to 803 are accepted. The comparison of the text
    // refuses spellings such as "0801", which toInt() also reads as 801.
    if (!ok || no < firstNo || no >= firstNo + names.size() || QString::number(no) != staffNo)
        return QJsonObject();
    // For 803 and firstNo 801 the name is names[2] and the card is the prefix followed by 0323,
    // all in upper case.
    return QJsonObject{
        {QStringLiteral("staffNo"), staffNo},
        {QStringLiteral("name"), names.at(no - firstNo).toString()},
        {QStringLiteral("card"), (tech.value(QStringLiteral("cardPrefix")).toString()
                                  + QStringLiteral("%1").arg(no, 4, 16, QLatin1Char('0')))
                                     .toUpper()},
        {QStringLiteral("password"), QStringLiteral("123456")}};
}

bool LocalVenue::writeServerSettings(const QString &path, int index) const
{
    const QJsonObject t = terminal(index);
    {
        // The inner scope destroys the QSettings before the permissions are set, so it can't write
        // the file again afterwards.
        QSettings settings(path, QSettings::IniFormat);
        settings.setValue(QStringLiteral("service_ip"), QStringLiteral("127.0.0.1"));
        settings.setValue(QStringLiteral("service_port"), QString::number(m_apiPort));
        settings.setValue(QStringLiteral("appid"), appid());
        settings.setValue(QStringLiteral("deviceNo"), t.value(QStringLiteral("deviceNo")).toString());
        settings.setValue(QStringLiteral("deviceKey"), t.value(QStringLiteral("deviceKey")).toString());
        const QString pwdKey =
            m_seed.value(QStringLiteral("store")).toObject().value(QStringLiteral("pwd_key")).toString();
        // Without a key in the seed nothing is written, so a pwd_key already in the file at this
        // path stays.
        if (!pwdKey.isEmpty())
            settings.setValue(QStringLiteral("pwd_key"), pwdKey);
        // setValue() only changes memory; sync() forces the write so that status() can tell
        // whether it worked.
        settings.sync();
        if (settings.status() != QSettings::NoError)
            return false;
    }
    return QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

QJsonObject LocalVenue::advanceClock(int minutes) const
{
    return control("POST", QStringLiteral("clock"), {{QStringLiteral("advanceMinutes"), minutes}});
}

QJsonObject LocalVenue::delayNext(const QString &path, int delayMs, bool drop) const
{
    QJsonObject fault{{QStringLiteral("path"), path}, {QStringLiteral("delayMs"), delayMs}, {QStringLiteral("count"), 1}};
    if (drop)
        fault.insert(QStringLiteral("drop"), true);
    return control("POST", QStringLiteral("fault"), fault);
}

// Returns once the venue has answered the control request. held() then lists the paths being held,
// and release() lets them go.
QJsonObject LocalVenue::holdNext(const QString &path, bool drop) const
{
    QJsonObject fault{{QStringLiteral("path"), path}, {QStringLiteral("hold"), true}, {QStringLiteral("count"), 1}};
    if (drop) {
        fault.insert(QStringLiteral("untilGone"), true);
        fault.insert(QStringLiteral("drop"), true);
    }
    return control("POST", QStringLiteral("fault"), fault);
}

// An empty path is left out of the request, so it names no path. The result is 0 both when nothing
// was released and when the request failed.
int LocalVenue::release(const QString &path) const
{
    const QJsonObject which = path.isEmpty() ? QJsonObject() : QJsonObject{{QStringLiteral("path"), path}};
    return control("POST", QStringLiteral("release"), which).value(QStringLiteral("released")).toInt();
}

QStringList LocalVenue::held() const
{
    QStringList out;
    for (const QJsonValue &v : control("GET", QStringLiteral("held")).value(QStringLiteral("held")).toArray())
        out << v.toObject().value(QStringLiteral("path")).toString();
    return out;
}

// Blocks the caller, up to 10 seconds to connect and 30 for each read. A "GET" with arguments is
// sent as a POST: state("x") posts {"part":"x"} to /__venue/state.
QJsonObject LocalVenue::control(const char *method, const QString &what, const QJsonObject &args) const
{
    if (m_apiPort <= 0)
        return QJsonObject();
    httplib::Client cli("127.0.0.1", m_apiPort);
    cli.set_connection_timeout(10);
    cli.set_read_timeout(30);
    const std::string path = ("/__venue/" + what).toStdString();
    const QByteArray body = QJsonDocument(args).toJson(QJsonDocument::Compact);
    // the control reads arguments from a JSON body whatever the method
    auto res = QByteArray(method) == "GET" && args.isEmpty()
        ? cli.Get(path.c_str())
        : cli.Post(path.c_str(), body.constData(), size_t(body.size()), "application/json");
    // Only a missing response is checked, not the HTTP status; a body that isn't a JSON object
    // also ends up empty.
    return res ? QJsonDocument::fromJson(QByteArray::fromStdString(res->body)).object() : QJsonObject();
}

QJsonObject LocalVenue::state(const QString &part) const
{
    return control("GET", QStringLiteral("state"),
                   part.isEmpty() ? QJsonObject() : QJsonObject{{QStringLiteral("part"), part}});
}

// A since of 0 or less is not sent, so the request carries no lower limit.
QJsonArray LocalVenue::requests(qint64 since) const
{
    const QJsonObject args = since > 0 ? QJsonObject{{QStringLiteral("since"), since}} : QJsonObject();
    return control("GET", QStringLiteral("requests"), args).value(QStringLiteral("requests")).toArray();
}

QJsonArray LocalVenue::rejections() const
{
    return control("GET", QStringLiteral("rejections")).value(QStringLiteral("rejections")).toArray();
}

QJsonArray LocalVenue::requestsTo(const QString &path) const
{
    QJsonArray out;
    for (const QJsonValue &r : requests()) {
        if (r.toObject().value(QStringLiteral("path")).toString() == path)
            out.append(r);
    }
    return out;
}

QString LocalVenue::summary() const
{
    QStringList calls;
    for (const QJsonValue &r : requests()) {
        const QJsonObject o = r.toObject();
        calls << o.value(QStringLiteral("path")).toString() + QLatin1Char('=')
                + o.value(QStringLiteral("code")).toString();
    }
    // The attached case is tested first because m_process was not started by attach(). All values
    // go into one arg() call, so a "%1" inside a request path is not taken for a placeholder. With
    // the venue gone, the requests read "none" and the refusals "[]".
    return QStringLiteral("venue: %1; requests: %2; refusals: %3")
        .arg(m_attached                                   ? QStringLiteral("in this process")
                 : m_process.state() == QProcess::NotRunning ? m_process.endedHow()
                                                             : QStringLiteral("running"),
             calls.isEmpty() ? QStringLiteral("none") : calls.join(QLatin1Char(' ')),
             QString::fromUtf8(QJsonDocument(rejections()).toJson(QJsonDocument::Compact)));
}

}   // namespace orvtest
