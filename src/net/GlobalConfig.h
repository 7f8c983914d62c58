#pragma once

#include "dto/system/JspzConfigDto.h"
#include "dto/system/ModAuthDto.h"
#include "dto/system/QtParamsDto.h"
#include "dto/system/SysConfig1Dto.h"
#include "dto/system/SysConfigDto.h"
#include "dto/system/UserDto.h"
#include "dto/system/VersionDto.h"
#include "net/AreaTypeStruct.h"
#include "net/CurlApi.h"
#include "net/FuncMenuModel.h"
#include "serializer/OrvProperty.h"

#include <QJsonArray>
#include <QLibrary>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QString>

// The process-wide working copy of the terminal's configuration and of the current operator's
// login state: server settings, local settings copied in by the controller, the records the
// server sends at initialisation and login, and the libcurl entry points.
//
// Reached through getInstance() and exposed to QML as the singleton "GlobalConfig". Properties
// are read and written on the GUI thread; getInstance(), postNonce()/setPostNonce() and
// curlApi() may be used from any thread. Object pointers handed to the setters are kept as
// they are (never copied, never deleted) and live as long as the process.
class GlobalConfig : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(int, iSysStatus, setISysStatus)   // 0 starting page, 2 main page
    ORV_PROPERTY(UserDto *, userInfo, setUserInfo)
    ORV_LIST_PROPERTY(ModAuthDto *, modAuths, setModAuths)
    ORV_PROPERTY(FuncMenuModel *, funcMenu, setFuncMenu)
    ORV_PROPERTY(QString, storeName, setStoreName)
    ORV_PROPERTY(SysConfigDto *, sysConfig, setSysConfig)
    ORV_PROPERTY(QString, mqttUser, setMqttUser)
    ORV_PROPERTY(QString, mqttPwd, setMqttPwd)
    ORV_PROPERTY(int, mqttPort, setMqttPort)
    ORV_PROPERTY(UserDto *, userInfoBak, setUserInfoBak)
    ORV_PROPERTY(QString, currentMod, setCurrentMod)
    ORV_PROPERTY(bool, isConSinglePrint, setIsConSinglePrint)
    ORV_PROPERTY(bool, isVisSysConfig, setIsVisSysConfig)
    ORV_PROPERTY(int, dlgDeplyTime, setDlgDeplyTime)
    ORV_PROPERTY(int, initDelyTime, setInitDelyTime)
    ORV_PROPERTY(QString, zyTtsText, setZyTtsText)
    ORV_PROPERTY(QString, deviceNo, setDeviceNo)
    ORV_PROPERTY(QString, appid, setAppid)
    ORV_PROPERTY(QString, operCode, setOperCode)
    ORV_PROPERTY(QString, token, setToken)
    ORV_PROPERTY(QString, deviceSecret, setDeviceSecret)
    ORV_PROPERTY(QtParamsDto *, qtParams, setQtParams)
    ORV_PROPERTY(JspzConfigDto *, jspzConfig, setJspzConfig)
    ORV_PROPERTY(QString, sseUrl, setSseUrl)
    ORV_PROPERTY(SysConfig1Dto *, sysConfig1, setSysConfig1)
    ORV_PROPERTY(int, zyCount, setZyCount)
    // The two program-file properties keep their historical getter names.
    Q_PROPERTY(QString exeFileName READ getExeFileName WRITE setExeFileName NOTIFY exeFileNameChanged FINAL)
    Q_PROPERTY(QString exeFilePath READ getExeFilePath WRITE setExeFilePath NOTIFY exeFilePathChanged FINAL)
    ORV_PROPERTY(VersionDto *, newVersion, setNewVersion)
    ORV_PROPERTY(QString, currentVer, setCurrentVer)
    ORV_PROPERTY(bool, isNoMethod, setIsNoMethod)
    ORV_PROPERTY(bool, isZyNeedAuth, setIsZyNeedAuth)
    ORV_PROPERTY(QString, jsTtsText, setJsTtsText)
    ORV_PROPERTY(int, jsCount, setJsCount)
    ORV_PROPERTY(QString, isCommonPlay, setIsCommonPlay)

public:
    // Function code of a menu module -> permission code the operator needs to open it.
    using AuthRoleMap = QMap<QString, QString>;
    // Request path -> rules of the request template's authorisation-code step (nothing fills it).
    using AuthRules = QMap<QString, QList<QMap<QString, QString>>>;

    static GlobalConfig *getInstance();

    // Use getInstance(); a separate instance is only for tests. The application object must
    // exist (the program file's name and directory are taken from it).
    explicit GlobalConfig(QObject *parent = nullptr);
    ~GlobalConfig() override;

    QString getExeFileName() const { return m_exeFileName; }
    void setExeFileName(const QString &value);
    QString getExeFilePath() const { return m_exeFilePath; }
    void setExeFilePath(const QString &value);

    // Server settings (registry on Windows, an owner-only INI file elsewhere).
    QString getRegValue(const QString &name) const;
    void setRegValue(const QString &name, const QString &value);

    // Loads libcurl ("libcurl.dll" on Windows, libcurl.so.4 elsewhere; `fileName` overrides)
    // and resolves its eleven entry points in a fixed order. False when the library or any
    // entry point is missing; the entry points resolved before the missing one stay set.
    bool initLibcurl(const QString &fileName = QString());
    const CurlApi &curlApi() const { return m_curl; }

    void initAuthRole();
    Q_INVOKABLE bool isHaveAuth(const QString &code) const;
    // Makes `codes` the whole permission set: a login replaces the previous operator's rights.
    void replacePermissions(const QList<QString> &codes);
    const QMap<QString, bool> &authMap() const { return m_authMap; }
    const AuthRoleMap &authRoleMap() const { return m_authRoleMap; }
    const AuthRules &authRules() const { return m_authRules; }

    Q_INVOKABLE void sendSignal();   // emits waitMethodChanged()

    QList<area_type_struct> *workAreaList() { return &m_workAreas; }

    // Neither compares nor signals.
    QString apiUrl() const { return m_apiUrl; }
    void setApiUrl(const QString &url) { m_apiUrl = url; }
    QString secret() const { return m_secret; }
    void setSecret(const QString &secret) { m_secret = secret; }

    // The nonce POST requests reuse; any thread, under nonceMutex. No signal.
    QString postNonce() const;
    void setPostNonce(const QString &nonce);

    // Plain members copied from the local settings by the controller; all 0 at start.
    int jsItemCount = 0;
    int consItemCount = 0;
    int roomItemCount = 0;
    int jsAssignType = 0;
    int stopServerPrintCount = 0;
    int leaveRoomPrintCount = 0;
    int isHandCardDevice = 0;   // 1: a hand-card reader is configured

    // --- named by the system, not called yet ----------------------------------------------
    void initAuthMap() {}
    Q_INVOKABLE void waitMethod() {}
    QJsonArray getACodes() const { return {}; }   // nothing fills it
    // --- end of named, not called yet ------------------------------------------------------

Q_SIGNALS:
    void exeFileNameChanged();
    void exeFilePathChanged();
    void waitMethodChanged();

    // --- named by the system, not emitted yet (the controller and the scale will) ---------------
    // status text, weight, unit text, zero flag, tare flag; may be emitted from any thread.
    void sensorUpdate(const QString &status, double weight, const QString &unit, bool isZero,
                      bool isTrae);
    void workAreaListChanged();
    void cardConfigChanged();
    void mqttSignal(const QString &topic, const QString &msg);
    // --- end of named, not emitted yet -----------------------------------------------------

private:
    QString m_exeFileName;
    QString m_exeFilePath;
    QString m_apiUrl;
    QString m_secret;
    QString m_postNonce;
    mutable QMutex m_nonceMutex;
    QList<area_type_struct> m_workAreas;
    QMap<QString, bool> m_authMap;
    AuthRoleMap m_authRoleMap;
    AuthRules m_authRules;
    CurlApi m_curl;
    QLibrary m_curlModule;   // never unloaded: ~QLibrary leaves the library loaded
    UserDto *m_ownUser = nullptr;   // the operator record made at construction
};
