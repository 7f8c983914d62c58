#pragma once

#include "serializer/OrvProperty.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

class GlobalConfig;
class QJsonObject;
class QProcess;

// The self-update dialog's view model. startUpdate() copies the venue's updater program from
// the program folder into a private work folder, starts it, hands it the update job as JSON on
// its standard input and follows the progress objects it writes to standard output; step 4
// quits the program so the updater can replace its files.
class UpdateVm : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, oldVer, setOldVer)
    ORV_PROPERTY(QString, newVer, setNewVer)
    ORV_PROPERTY(QString, ext, setExt)
    ORV_PROPERTY(bool, isBtnEnable, setIsBtnEnable)
    ORV_PROPERTY(QString, downloadVal, setDownloadVal)
    // False when no newer version is known: the dialog then says the terminal is up to date.
    Q_PROPERTY(bool hasNewVersion READ hasNewVersion CONSTANT)

public:
    // Server setting: further hosts a download may come from (separated by commas), none by default.
    static constexpr const char *kUpdateHostsSetting = "update_hosts";

    // The updater's file name beside the program and in the work folder.
    static QString updaterFileName();

    Q_INVOKABLE explicit UpdateVm(QObject *parent = nullptr);
    ~UpdateVm() override;

    QString downloadUrl() const { return m_url; }
    bool hasNewVersion() const { return !m_newVer.isEmpty(); }
    bool isUpdaterRunning() const;

    // The private work folder (owner-only, owned by this user): <per-user cache>/OrvaneTemp/Orvane_Pad.
    static QString workFolder();

    // What step 4 does; the application's quit() unless a test replaces it. An empty
    // function restores the default.
    using QuitHook = std::function<void()>;
    static void setQuitHook(QuitHook hook);

    Q_INVOKABLE void startUpdate();

public slots:
    void onProcess();
    void onProcessErrorOccurred();

private:
    void onFinished();
    void onStandardError();
    void handleLine(const QByteArray &line);
    void handleMessage(const QJsonObject &object);
    bool urlAllowed() const;
    void giveButtonsBack();

    GlobalConfig *m_config = nullptr;
    QString m_url;
    QProcess *m_process = nullptr;
    QByteArray m_pending;        // standard output not yet ending a line
    QByteArray m_errPending;     // standard error not yet ending a line
    bool m_reachedEnd = false;   // step 4 seen
};
