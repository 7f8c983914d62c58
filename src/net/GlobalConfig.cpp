/*
 * Holds the terminal's settings, login state and libcurl entry points in one shared object. The
 * constructor fills in defaults and server settings, builds the map from function code to
 * permission code, and then moves the object to the application's thread if it was made on
 * another. Permissions arrive through replacePermissions() and are asked for through isHaveAuth().
 * initLibcurl() has to succeed before the table behind curlApi() is complete. The nonce alone is
 * guarded by a mutex here.
 */
#include "net/GlobalConfig.h"

#include "common/Singleton.h"
#include "net/ServerSettings.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QMutexLocker>

#include <type_traits>

namespace {

// Replaced by "http://<service_ip>:<service_port>/api" before the first request.
const char kDefaultApiUrl[] = "https://api.orvane.invalid";

// Server-settings names of the MQTT credentials and their defaults.
const char kMqttUserSetting[] = "mqtt_user";
const char kMqttPwdSetting[] = "mqtt_pwd";
const char kDefaultMqttUser[] = "admin";
const char kDefaultMqttPwd[] = "lanterns";

} // namespace

GlobalConfig *GlobalConfig::getInstance()
{
    return orv::Singleton<GlobalConfig>::instance([] { return new GlobalConfig(); });
}

GlobalConfig::GlobalConfig(QObject *parent)
    : QObject(parent)
{
    m_apiUrl = QString::fromLatin1(kDefaultApiUrl);
    m_mqttUser = ServerSettings::value(QString::fromLatin1(kMqttUserSetting),
                                       QString::fromLatin1(kDefaultMqttUser));
    m_mqttPwd = ServerSettings::value(QString::fromLatin1(kMqttPwdSetting),
                                      QString::fromLatin1(kDefaultMqttPwd));
    m_mqttPort = 61613;

    // Both pointers start on the same record, but setUserInfo() can later point m_userInfo
    // elsewhere; m_ownUser keeps the first record so that the destructor frees that one and no
    // record handed in.
    m_userInfo = m_ownUser = new UserDto;
    m_currentMod = QLatin1String("");

    const QFileInfo program(QCoreApplication::applicationFilePath());
    // baseName() stops at the first dot, so "till.v2.exe" gives "till"; absolutePath() gives the
    // directory without the file name.
    m_exeFileName = program.baseName();
    m_exeFilePath = program.absolutePath();
    m_currentVer = QStringLiteral("0.2.08");

    initAuthRole();

    m_dlgDeplyTime = 15;
    m_initDelyTime = 120;
    m_zyCount = 2;
    m_jsTtsText = QLatin1String("");
    m_isCommonPlay = QLatin1String("");
    m_sseUrl = QLatin1String("");

    // Whichever thread asks first, the configuration belongs to the GUI thread: its signals
    // drive QML bindings there.
    if (QCoreApplication *app = QCoreApplication::instance()) {
        // Qt refuses to move an object that has a parent, and a move must start on the object's
        // current thread, which is this one during construction. m_ownUser is no child of this
        // object, so it would stay behind if it were not moved itself.
        if (!parent && thread() != app->thread()) {
            m_ownUser->moveToThread(app->thread());
            moveToThread(app->thread());
        }
    }
}

GlobalConfig::~GlobalConfig()
{
    // The process-wide instance is never destroyed; a test's own instance frees what it made.
    delete m_ownUser;
}

void GlobalConfig::setExeFileName(const QString &value)
{
    if (m_exeFileName == value)
        return;
    m_exeFileName = value;
    emit exeFileNameChanged();
}

void GlobalConfig::setExeFilePath(const QString &value)
{
    if (m_exeFilePath == value)
        return;
    m_exeFilePath = value;
    emit exeFilePathChanged();
}

QString GlobalConfig::getRegValue(const QString &name) const
{
    return ServerSettings::value(name);
}

void GlobalConfig::setRegValue(const QString &name, const QString &value)
{
    ServerSettings::setValue(name, value);
}

bool GlobalConfig::initLibcurl(const QString &fileName)
{
    // Clears the entry points of an earlier call, so a failed load can't leave them in the table.
    m_curl = CurlApi();
#ifdef Q_OS_WIN
    m_curlModule.setFileName(fileName.isEmpty() ? QStringLiteral("libcurl.dll") : fileName);
#else
    if (fileName.isEmpty())
        m_curlModule.setFileNameAndVersion(QStringLiteral("curl"), 4);
    else
        m_curlModule.setFileName(fileName);
#endif
    if (!m_curlModule.load()) {
        qWarning().noquote() << QStringLiteral("加载libcurl失败: %1").arg(m_curlModule.errorString());
        return false;
    }

    // Resolved in this order; the first missing one ends the load.
    const auto resolve = [this](const char *symbol, auto &slot) {
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(m_curlModule.resolve(symbol));
        if (!slot)
            qWarning().noquote() << QStringLiteral("libcurl缺少函数: %1").arg(QLatin1String(symbol));
        return slot != nullptr;
    };
    // The && chain stops at the first failure: if curl_easy_perform is missing, the three slots
    // before it are set and the later ones are not looked up.
    const bool complete = resolve("curl_global_init", m_curl.global_init)
                          && resolve("curl_easy_init", m_curl.easy_init)
                          && resolve("curl_easy_setopt", m_curl.easy_setopt)
                          && resolve("curl_easy_perform", m_curl.easy_perform)
                          && resolve("curl_easy_getinfo", m_curl.easy_getinfo)
                          && resolve("curl_easy_cleanup", m_curl.easy_cleanup)
                          && resolve("curl_slist_append", m_curl.slist_append)
                          && resolve("curl_slist_free_all", m_curl.slist_free_all)
                          && resolve("curl_formadd", m_curl.formadd)
                          && resolve("curl_formfree", m_curl.formfree)
                          && resolve("curl_global_cleanup", m_curl.global_cleanup);
    if (!complete)
        return false;

    // Reached with all eleven slots filled; libcurl's global set-up belongs before the first easy
    // handle is made.
    m_curl.global_init(CURL_GLOBAL_ALL);
    qDebug() << "初始化libcurl成功";
    return true;
}

// Two function codes can share one permission code: HANDCARD_CTRL and WX_CARD_BIND both map to
// 9901. insert() overwrites, so a second call leaves the same map.
void GlobalConfig::initAuthRole()
{
    m_authRoleMap.insert(QStringLiteral("CONSUME_CTRL"), QStringLiteral("9902"));
    m_authRoleMap.insert(QStringLiteral("SYS_CTRL"), QStringLiteral("9920"));
    m_authRoleMap.insert(QStringLiteral("ROOMINFO_CTRL"), QStringLiteral("9903"));
    m_authRoleMap.insert(QStringLiteral("HANDCARD_CTRL"), QStringLiteral("9901"));
    m_authRoleMap.insert(QStringLiteral("HELP_BASH_WAIT"), QStringLiteral("9907"));
    m_authRoleMap.insert(QStringLiteral("STAFF_QTZ_CTRL"), QStringLiteral("9904"));
    m_authRoleMap.insert(QStringLiteral("WX_CARD_BIND"), QStringLiteral("9901"));
    m_authRoleMap.insert(QStringLiteral("CALL_V5_QUEUE"), QStringLiteral("9907"));
    m_authRoleMap.insert(QStringLiteral("DEPART_STOCK"), QStringLiteral("990208"));
}

bool GlobalConfig::isHaveAuth(const QString &code) const
{
    return m_authMap.contains(code);
}

// Duplicate codes collapse into one key, and an empty list leaves the operator without any
// permission.
void GlobalConfig::replacePermissions(const QList<QString> &codes)
{
    m_authMap.clear();
    for (const QString &code : codes)
        m_authMap.insert(code, true);
}

void GlobalConfig::sendSignal()
{
    emit waitMethodChanged();
}

QString GlobalConfig::postNonce() const
{
    // The returned copy is made before the lock is released, so a concurrent setPostNonce() can't
    // change it halfway.
    QMutexLocker lock(&m_nonceMutex);
    return m_postNonce;
}

void GlobalConfig::setPostNonce(const QString &nonce)
{
    QMutexLocker lock(&m_nonceMutex);
    m_postNonce = nonce;
}
