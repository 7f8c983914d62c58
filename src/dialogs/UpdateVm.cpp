#include "dialogs/UpdateVm.h"

#include "common/CardMask.h"
#include "common/MyMessage.h"
#include "net/GlobalConfig.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

const char kOwnVersion[] = "0.2.08";
// Output that never completes an object is dropped past this size.
const int kMaxPending = 64 * 1024;
// Of a line that is no progress message, the characters the log keeps.
const int kMaxLoggedOutput = 512;

UpdateVm::QuitHook &quitHook()
{
    static UpdateVm::QuitHook s_hook;
    return s_hook;
}

// Creates `path` owner-only (0700) and checks that it is a real folder of this user that
// nobody else may write into; anything else could hold a planted program.
bool preparePrivateFolder(const QString &path)
{
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner
        | QFileDevice::ExeOwner;
    QDir dir(path);
    if (!dir.exists() && !QDir().mkpath(path))
        return false;
    // Each folder this program adds below the per-user location is kept private too.
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isDir())
        return false;
#ifndef Q_OS_WIN
    if (info.ownerId() != ::geteuid())
        return false;
    if (!QFile::setPermissions(path, ownerOnly))
        return false;
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup
        | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    if (QFileInfo(path).permissions() & others)
        return false;
#else
    Q_UNUSED(ownerOnly)
#endif
    return true;
}

}   // namespace

QString UpdateVm::updaterFileName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("orvaneUpdate.exe");
#else
    return QStringLiteral("orvaneUpdate");
#endif
}

QString UpdateVm::workFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
        + QStringLiteral("/OrvaneTemp/Orvane_Pad");
}

void UpdateVm::setQuitHook(QuitHook hook)
{
    quitHook() = std::move(hook);
}

UpdateVm::UpdateVm(QObject *parent)
    : QObject(parent)
    , m_config(GlobalConfig::getInstance())
{
    m_oldVer = QString::fromLatin1(kOwnVersion);
    m_downloadVal = QLatin1String("");
    m_isBtnEnable = true;

    m_process = new QProcess;
    connect(m_process, &QProcess::readyReadStandardOutput, this, &UpdateVm::onProcess);
    connect(m_process, &QProcess::readyReadStandardError, this, &UpdateVm::onStandardError);
    connect(m_process, &QProcess::errorOccurred, this, &UpdateVm::onProcessErrorOccurred);
    connect(m_process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            &UpdateVm::onFinished);

    // Opened from the main page, there may be no newer version known: show nothing of it.
    if (const VersionDto *version = m_config->newVersion()) {
        m_url = version->url();
        m_newVer = version->version();
        m_ext = version->ext();
    }
    if (m_url.isEmpty()) {
        // "/api" leaves the path only: a host such as "api.venue.cn" keeps its name.
        QUrl api(m_config->apiUrl());
        api.setPath(api.path().remove(QStringLiteral("/api")));
        m_url = api.toString() + QStringLiteral("/update/3.zip");
    }
}

UpdateVm::~UpdateVm()
{
    m_process->disconnect(this);
    // Deleting a running process object kills the process: an updater past its last step is
    // replacing the program's files and must outlive it.
    if (m_reachedEnd && m_process->state() != QProcess::NotRunning)
        return;
    m_process->deleteLater();
}

bool UpdateVm::isUpdaterRunning() const
{
    return m_process->state() != QProcess::NotRunning;
}

bool UpdateVm::urlAllowed() const
{
    const QUrl url(m_url, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http"))
        return false;
    // The version reply comes over the plain API, so its address is trusted only on the venue's
    // own server or on a host the venue listed itself.
    QStringList hosts{QUrl(m_config->apiUrl()).host()};
    hosts += m_config->getRegValue(QString::fromLatin1(kUpdateHostsSetting))
                 .split(QRegularExpression(QStringLiteral("[,;\\s]+")), Qt::SkipEmptyParts);
    for (const QString &host : qAsConst(hosts)) {
        if (!host.isEmpty() && url.host().compare(host, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void UpdateVm::giveButtonsBack()
{
    setIsBtnEnable(true);
}

void UpdateVm::startUpdate()
{
    if (!m_isBtnEnable || !hasNewVersion())
        return;
    // An updater that reported failure but has not ended yet makes way for the new attempt.
    if (m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished(2000);
    }
    setIsBtnEnable(false);

    // Only the venue's own server, or a host it listed, may deliver the program.
    if (!urlAllowed()) {
        qWarning() << "UpdateVm: download address refused, it is not on the configured server";
        MyMessage::getInstance()->ShowError(QStringLiteral("升级地址不是本店服务器地址，已拒绝升级"));
        giveButtonsBack();
        return;
    }

    const QString folder = workFolder();
    qDebug() << folder;
    if (!preparePrivateFolder(folder)) {
        qWarning() << "UpdateVm: the work folder is not a private folder of this user";
        giveButtonsBack();
        return;
    }

    const QString target = folder + QLatin1Char('/') + updaterFileName();
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
        if (!QFile::remove(target)) {
            giveButtonsBack();
            return;
        }
    }
    const QString source = m_config->getExeFilePath() + QLatin1Char('/') + updaterFileName();
    if (!QFileInfo::exists(source) || !QFile::copy(source, target)) {
        giveButtonsBack();
        return;
    }
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QJsonObject job;
    job.insert(QStringLiteral("app"), m_config->getExeFilePath());
    job.insert(QStringLiteral("dir"), QStringLiteral("Orvane_Pad"));
    job.insert(QStringLiteral("name"), m_config->getExeFileName());
    job.insert(QStringLiteral("output"), folder);
    job.insert(QStringLiteral("url"), m_url);

    m_pending.clear();
    m_errPending.clear();
    m_reachedEnd = false;
    // Standard error stays apart, so nothing the updater says there can break a message.
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
#ifdef Q_OS_WIN
    m_process->setCreateProcessArgumentsModifier(
        [](QProcess::CreateProcessArguments *args) { args->flags |= CREATE_NEW_PROCESS_GROUP; });
#endif
    m_process->start(target, QStringList(), QIODevice::ReadWrite);
    if (m_process->state() == QProcess::NotRunning)
        return;   // failed at once: the error handler gave the buttons back
    m_process->write(QJsonDocument(job).toJson(QJsonDocument::Compact));
    m_process->closeWriteChannel();
}

void UpdateVm::onProcess()
{
    m_pending += m_process->readAllStandardOutput();
    // One progress message per line: whatever else the updater writes stays on its own lines and
    // cannot swallow a later message.
    int end;
    while ((end = m_pending.indexOf('\n')) >= 0) {
        const QByteArray line = m_pending.left(end);
        m_pending.remove(0, end + 1);
        handleLine(line);
    }
    if (m_pending.size() > kMaxPending)
        m_pending.clear();
}

void UpdateVm::handleLine(const QByteArray &line)
{
    const QByteArray text = line.trimmed();
    if (text.isEmpty())
        return;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        // Masked before the cut: a cut through a card number would keep a piece the log cannot tell.
        qDebug().noquote() << "updater:" << orv::maskedHead(QString::fromUtf8(text), kMaxLoggedOutput);
        return;
    }
    handleMessage(document.object());
}

void UpdateVm::handleMessage(const QJsonObject &object)
{
    if (!object.contains(QLatin1String("success")) || !object.contains(QLatin1String("step")))
        return;
    const bool success = object.value(QLatin1String("success")).toBool(false);
    const int step = object.value(QLatin1String("step")).toInt(0);
    if (!success) {
        // The updater gave up: the operator may try again or close the dialog.
        if (!m_reachedEnd)
            giveButtonsBack();
        return;
    }
    QString text;
    switch (step) {
    case 1:
        text = QStringLiteral("正在下载文件...");
        break;
    case 2:
        text = QStringLiteral("正在解压文件...");
        break;
    case 3:
        text = QStringLiteral("正在替换文件...");
        break;
    case 4:
        m_reachedEnd = true;
        if (quitHook())
            quitHook()();
        else
            QCoreApplication::quit();
        break;
    default:
        break;
    }
    setDownloadVal(text);
}

void UpdateVm::onStandardError()
{
    m_errPending += m_process->readAllStandardError();
    int end;
    while ((end = m_errPending.indexOf('\n')) >= 0) {
        const QByteArray line = m_errPending.left(end).trimmed();
        m_errPending.remove(0, end + 1);
        if (!line.isEmpty())
            qDebug().noquote() << "updater:" << QString::fromUtf8(line);
    }
    if (m_errPending.size() > kMaxPending)
        m_errPending.clear();
}

void UpdateVm::onProcessErrorOccurred()
{
    giveButtonsBack();
}

void UpdateVm::onFinished()
{
    // What is still buffered may hold the last message, without its line break.
    onProcess();
    const QByteArray rest = m_pending;
    m_pending.clear();
    handleLine(rest);
    if (!m_reachedEnd)
        giveButtonsBack();
}
