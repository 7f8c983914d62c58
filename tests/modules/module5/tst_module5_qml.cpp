// Runs the settings page's QML tests with what main gives the QML (singletons, dialog loop, the
// screen's types), scripted platform pieces for the view models the page builds, and `settings`,
// a small kit over the local settings store.
#include "common/LocalSettings.h"
#include "common/Sqlite.h"
#include "modules/module5/Module5Register.h"
#include "modules/module5/Module5Vm.h"

#include "AppQmlTypes.h"
#include "RecordingSpeech.h"

#include <QFontDatabase>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSqlQuery>
#include <QtQuickTest>

// The calls go to the store each time and keep no copy, so QML checks see what the page has really
// saved.
class SettingsKit : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    Q_INVOKABLE QString get(const QString &key) const { return orv::getSqlData(key); }
    // Counts rows instead of looking at the value, so a key stored with an empty value counts as
    // present. A store that cannot be opened or queried gives false.
    Q_INVOKABLE bool has(const QString &key) const
    {
        Sqlite store;
        if (!store.open())
            return false;
        QSqlQuery q;
        q.prepare(QStringLiteral("SELECT count(*) FROM sys_config WHERE code = :code"));
        q.bindValue(QStringLiteral(":code"), key);
        const bool found = q.exec() && q.next() && q.value(0).toInt() > 0;
        store.close();
        return found;
    }
    Q_INVOKABLE void put(const QString &key, const QString &value) { orv::setSqlData(key, value); }
    Q_INVOKABLE void clear()
    {
        Sqlite store;
        if (!store.open())
            return;
        // The temporary query runs the statement as it is constructed and is destroyed before
        // close().
        QSqlQuery(QStringLiteral("DELETE FROM sys_config"));
        store.close();
    }
    // The USB keyboard devices the next scans list.
    Q_INVOKABLE void setKeyboards(const QStringList &entries) { keyboards = entries; }

    // The keyboard source installed by Module5Setup reads this at each scan, so a change made from
    // QML shows at the next one.
    QStringList keyboards;
};

// Qt Quick Test calls these slots by name: applicationAvailable() once the application object
// exists, and qmlEngineAvailable() for an engine before its test file is loaded.
class Module5Setup : public QObject
{
    Q_OBJECT

public slots:
    void applicationAvailable()
    {
        orvtest::registerAppQmlTypes();
        Module5Register().init();

        m_kit = new SettingsKit(this);
        auto speech = std::make_shared<SpeechRecord>();
        speech->locales = {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::Chinese, QLocale::China)};
        // Voices are keyed by locale name; the empty key serves an engine with no locale set. The
        // lists differ in length, so a change of language is visible.
        speech->voices = {{QString(), {"Amy"}}, {"en_US", {"Amy", "Bob"}}, {"zh_CN", {"晓晓", "云扬", "晓伊"}}};
        Module5Sources sources;
        sources.printers = [] { return QStringList{"前台打印机", "/tmp/receipts.prn"}; };
        sources.keyboards = [kit = m_kit] { return kit->keyboards; };
        sources.serialPorts = [] { return QStringList(); };
        sources.speech = recordingSpeechFactory(speech);
        // The page creates its view models from QML, where no sources can be passed in, so the
        // defaults must be in place before any page loads.
        Module5Vm::setDefaultSources(sources);
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->rootContext()->setContextProperty(
            QStringLiteral("iconfont"), QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
        engine->rootContext()->setContextProperty(QStringLiteral("settings"), m_kit);
    }

private:
    SettingsKit *m_kit = nullptr;
};

QUICK_TEST_MAIN_WITH_SETUP(orvane_module5, Module5Setup)

#include "tst_module5_qml.moc"
