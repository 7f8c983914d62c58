/*
 * Runs the terminal's controller, settings store and login view model inside the test process
 * against a LocalVenue. connect() comes first: it points the settings variable at a file written
 * by the venue and has MainClass load its configuration. The logins, card swipes and speech
 * recording then act on the same MainClass and GlobalConfig singletons. Toasts caught during
 * connect() or a login become the failure text, and receipts travel through a file in the
 * terminal's temporary directory that is decoded on request.
 */
#include "VenueTerminal.h"

#include "EscPosDecoder.h"
#include "LocalVenue.h"

#include "app/MainClass.h"
#include "common/LocalSettings.h"
#include "common/MyMessage.h"
#include "common/Sqlite.h"
#include "dialogs/LoginVm.h"
#include "net/GlobalConfig.h"
#include "net/ServerSettings.h"

#include <QFile>

namespace orvtest {

namespace {

// The toasts shown while it lives.
class ToastLog : public QObject
{
public:
    ToastLog()
    {
        // With this object as context, the connection ends when the log is destroyed, although
        // MyMessage lives on. Each entry reads "type:text".
        connect(
            MyMessage::getInstance(), &MyMessage::showMessageSignal, this,
            [this](const QString &text, const QString &type) { shown << type + QLatin1Char(':') + text; });
    }
    QStringList shown;
};

}   // namespace

// The settings variable is read here, before connect() overwrites it, so that the destructor can
// put the old value back.
VenueTerminal::VenueTerminal(LocalVenue &venue, int terminal)
    : m_venue(venue)
    , m_terminal(terminal)
    , m_savedSettingsPath(qgetenv(ServerSettings::kPathVariable))
{
}

VenueTerminal::~VenueTerminal()
{
    // GlobalConfig is a singleton that outlives this object, so login values left in it would leak
    // into the next test.
    GlobalConfig *config = GlobalConfig::getInstance();
    config->setToken(QString());
    config->setSecret(QString());
    config->setOperCode(QString());
    // An empty saved path stands for "was not set", so the variable is removed rather than set to
    // an empty text.
    if (m_savedSettingsPath.isEmpty())
        qunsetenv(ServerSettings::kPathVariable);
    else
        qputenv(ServerSettings::kPathVariable, m_savedSettingsPath);
}

bool VenueTerminal::connect()
{
    const QString ini = m_dir.filePath(QStringLiteral("server-settings.ini"));
    if (!m_venue.writeServerSettings(ini, m_terminal)) {
        m_failure = QStringLiteral("cannot write ") + ini;
        return false;
    }
    qputenv(ServerSettings::kPathVariable, QFile::encodeName(ini));

    ToastLog toasts;
    MainClass *controller = MainClass::getInstance();
    // The port is handed over before initSysConfig() so that it is in place when the configuration
    // loads.
    controller->setSsePort(m_venue.ssePort());
    if (!GlobalConfig::getInstance()->initLibcurl()) {
        m_failure = QStringLiteral("libcurl not loaded");
        return false;
    }
    const bool ok = controller->initSysConfig();
    // Filled on success too, so failure() may hold toasts even when connect() returned true.
    m_failure = toasts.shown.join(QStringLiteral("; "));
    return ok;
}

bool VenueTerminal::loginByCard(const QString &staffNo, const QString &function)
{
    // The card is looked up in the venue's own staff data, so a test names only the staff number.
    // User number and password stay empty for a card login.
    const QString card = m_venue.staff(staffNo).value(QStringLiteral("card")).toString();
    return login(QString(), QString(), card, function);
}

bool VenueTerminal::loginWithPassword(const QString &staffNo, const QString &function)
{
    const QString password = m_venue.staff(staffNo).value(QStringLiteral("password")).toString();
    return login(staffNo, password, QString(), function);
}

bool VenueTerminal::login(const QString &userNo, const QString &password, const QString &card,
                          const QString &function)
{
    ToastLog toasts;
    LoginVm vm;
    vm.setModCode(function);
    const bool ok = vm.login(userNo, password, card);
    m_failure = toasts.shown.join(QStringLiteral("; "));
    // Only a rejected login adds the venue's summary, after " | ", to show the server's side next
    // to the toasts.
    if (!ok)
        m_failure += QStringLiteral(" | ") + m_venue.summary();
    return ok;
}

std::shared_ptr<SpeechRecord> VenueTerminal::recordSpeech()
{
    auto record = std::make_shared<SpeechRecord>();
    // The engine and the caller share the record, so the caller can read it while MainClass owns
    // the engine.
    MainClass::getInstance()->initTts(std::make_unique<RecordingSpeech>(record));
    return record;
}

void VenueTerminal::swipeStaffCard(const QString &card)
{
    MainClass::getInstance()->readStaffCard(card);
}

void VenueTerminal::swipeHandCard(const QString &card)
{
    MainClass::getInstance()->readHandCard(card);
}

bool VenueTerminal::printToFile(const QMap<QString, QString> &settings)
{
    m_receiptFile = m_dir.filePath(QStringLiteral("receipts.prn"));
    qputenv("ORVANE_PRINTERS", QFile::encodeName(m_receiptFile));
    qputenv("ORVANE_VENDOR_LIB_DIR", QByteArrayLiteral(ORVANE_POSDLL_DIR));

    QMap<QString, QString> rows = settings;
    // Inserted after the caller's settings are copied, so a "print" entry among them is replaced
    // by the receipt file.
    rows.insert(QStringLiteral("print"), m_receiptFile);
    Sqlite store;
    if (!store.open() || !store.createTable()) {
        m_failure = QStringLiteral("cannot open the local settings store");
        return false;
    }
    for (auto it = rows.begin(); it != rows.end(); ++it) {
        // Deleting first keeps one row per key when printToFile() is called again.
        store.deleteData(it.key());
        store.addData(it.key(), it.value());
    }
    store.close();
    clearReceipts();
    return true;
}

QStringList VenueTerminal::receipts() const
{
    QFile f(m_receiptFile);
    // Before anything is printed the file does not exist, and the result is an empty list.
    return f.open(QIODevice::ReadOnly) ? decodeEscPos(f.readAll()) : QStringList();
}

QString VenueTerminal::receiptText() const
{
    QFile f(m_receiptFile);
    return f.open(QIODevice::ReadOnly) ? decodeEscPosText(f.readAll()) : QString();
}

void VenueTerminal::clearReceipts() const
{
    // The path is empty until printToFile() has run, and then there is nothing to remove.
    if (!m_receiptFile.isEmpty())
        QFile::remove(m_receiptFile);
}

}   // namespace orvtest
