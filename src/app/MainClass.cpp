/*
 * Takes the terminal from start-up to shutdown. The constructor loads the local settings and wires
 * timers and signals; init() then fetches the server's configuration, derives the push topics from
 * it and opens the push stream, the card readers and the scale, stopping early if the
 * configuration fails. A push is emitted again as mqttSignal, and the class's own handler turns
 * card calls into queue entries that a timer feeds to the speech engine. Settings pass between the
 * steps through the shared GlobalConfig object, so the order of the steps matters.
 */
#include "app/MainClass.h"

#include "app/BaseObject.h"
#include "app/pending/PendingOutcome.h"
#include "common/LocalSettings.h"
#include "common/MyMessage.h"
#include "common/SettingKeys.h"
#include "common/Singleton.h"
#include "dto/system/GetClientVersion.h"
#include "dto/system/GetSysInitConfig.h"
#include "net/ApiRes.h"
#include "net/GlobalConfig.h"
#include "net/SseClient.h"
#include "serializer/Array.h"
#include "services/Baa00Service.h"

#include "common/CardMask.h"
#include "devices/HandCardDevice.h"
#include "devices/StaffDevice.h"
#include "net/ApiCall.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QTimer>
#include <QPair>
#include <QUrl>
#include <QVector>
#include <QVersionNumber>
#include <QtDebug>

#include <exception>

namespace {

// Compared with the stored text as it is: an empty or different value means common play is off.
const QString kCommonPlayOn = QStringLiteral("1");

// "0A1B" -> "0 A 1 B ": the engine then reads the card number character by character.
QString spellCard(const QString &cardNo)
{
    QString spelled;
    // Two characters per input character, so the loop appends without growing the buffer.
    spelled.reserve(cardNo.size() * 2);
    for (const QChar c : cardNo) {
        spelled.append(c);
        spelled.append(QLatin1Char(' '));
    }
    return spelled;
}

// A spoken template with its markers filled in one pass from the left: each marker found is
// replaced by its value and the value is never read again, so a card number or item name that
// holds a marker stays as it is, and text that is no marker ("%0", "%2") is spoken as written.
QString fillSpeechTemplate(const QString &tpl, const QVector<QPair<QLatin1String, QString>> &markers)
{
    QString text;
    text.reserve(tpl.size() + 32);
    int at = 0;
    while (at < tpl.size()) {
        bool filled = false;
        // Markers are tried in the order given and the first match wins. With "[box]" standing for
        // "7 ", the text "[box]!" matches at 0, appends "7 ", moves on by 5 and then copies "!". A
        // marker must not be empty: it would match everywhere and advance by 0, so the loop would
        // not end.
        for (const auto &marker : markers) {
            if (tpl.midRef(at).startsWith(marker.first)) {
                text += marker.second;
                at += marker.first.size();
                filled = true;
                break;
            }
        }
        if (!filled)
            text += tpl.at(at++);
    }
    return text;
}

// The calls of a push message that name a card; false when the message is no JSON array.
bool cardCalls(const QString &msg, QList<QJsonObject> &calls)
{
    // Text that does not parse gives a null document, which is no array either, so both cases
    // return false. An empty array returns true and adds nothing.
    const QJsonDocument doc = QJsonDocument::fromJson(msg.toUtf8());
    if (!doc.isArray())
        return false;
    const QJsonArray items = doc.array();
    // Items that are no objects, and objects without "cardNo", are skipped without failing the
    // rest of the message.
    for (const QJsonValue &value : items) {
        const QJsonObject call = value.toObject();
        if (value.isObject() && call.contains(QLatin1String("cardNo")))
            calls.append(call);
    }
    return true;
}

// Text beyond the range of int reads as 0 too. Callers that must tell "not stored" from 0 test for
// empty text first.
int toInt(const QString &text)
{
    return text.toInt();   // a non-number reads as 0
}

}   // namespace

MainClass *MainClass::getInstance()
{
    return orv::Singleton<MainClass>::instance([] { return new MainClass(); });
}

MainClass::MainClass(QObject *parent)
    : QObject(parent)
{
    // Set before anything else, since the connections and initDb() below use m_config.
    m_message = MyMessage::getInstance();
    m_config = GlobalConfig::getInstance();
    m_baa00Service = Baa00Service::getInstance();

    m_keepAliveTimer = new QTimer(this);
    // Qt's default coarse timer may be off by 5 percent, which at 2,700,000 ms is 135 seconds.
    m_keepAliveTimer->setTimerType(Qt::PreciseTimer);
    m_keepAliveTimer->setInterval(kKeepAliveInterval);
    connect(m_keepAliveTimer, &QTimer::timeout, this, &MainClass::keepAlive);

    // Only prepared here: initTts() starts this timer, and startTimer() starts the keep-alive one.
    m_ttsTimer = new QTimer(this);
    m_ttsTimer->setInterval(kSpeechInterval);
    connect(m_ttsTimer, &QTimer::timeout, this, &MainClass::drainSpeech);

    connect(qApp, &QCoreApplication::aboutToQuit, this, &MainClass::cleanup);
    connect(qApp, &QCoreApplication::aboutToQuit, this, &MainClass::releaseHandDevice);
    // The controller listens to its own signal, so speech is driven by the same event that other
    // listeners receive.
    connect(this, &MainClass::mqttSignal, this, &MainClass::mqttEvent);
    // Checks stored before a restart are begun again once a login signs the probes' calls (after
    // the login's own wait has ended).
    connect(
        m_config, &GlobalConfig::userInfoChanged, this, [] { orv::PendingOutcome::restoreStored(); },
        Qt::QueuedConnection);

    // Has to run before init(): the topic choice and startDevices() read the common-play and
    // hand-reader flags it loads.
    initDb();

    m_sensor.initDll();
}

MainClass::~MainClass()
{
    // Does nothing when aboutToQuit has already released the reader, because the pointer is null
    // by then.
    releaseHandDevice();
    delete m_staffDevice;
    m_sensor.closeDevice();
    m_keepAliveTimer->stop();
    m_ttsTimer->stop();
    delete m_sseClient;
}

// ---------------------------------------------------------------------------------------------
// Initialisation and local settings

void MainClass::init()
{
    // On failure no stream or device is opened; init() can be called again, since the steps below
    // replace or keep what an earlier call made.
    if (!initSysConfig())
        return;
    // Needs the topics, the push address and the appid that initSysConfig() has just stored.
    initMqtt();
    startDevices();
    sensorOpen();
}

void MainClass::startDevices()
{
    // A repeated init() keeps the reader it has; if none was made, the next call tries again.
    if (!m_staffDevice) {
        m_staffDevice = StaffDevice::initDevice();
        if (m_staffDevice) {
            // Connected before the start, so that no early swipe is lost.
            connect(m_staffDevice, &StaffDevice::sendData, this, &MainClass::readStaffCard);
            m_staffDevice->startDevice();
        }
    }

    SysConfigDto *sysConfig = m_config->sysConfig();
    // The hand reader needs both the local flag and a lock type from the server. One that is
    // already held is kept, even if it failed to initialise.
    if (!m_handDevice && m_config->isHandCardDevice == 1 && sysConfig && !sysConfig->lockType().isEmpty())
        useHandDevice(HandCardDevice::initDevice(sysConfig->lockType()));
}

void MainClass::useHandDevice(HandCardDevice *device)
{
    if (!device)
        return;
    // Owned from here on: releaseHandDevice() stops and deletes it.
    m_handDevice = device;
    // A reader that failed to initialise stays, but is never started.
    if (m_handDevice->getInitStatus()) {
        // The reader polls on its own thread: the numbers arrive queued on this one.
        connect(m_handDevice, &HandCardDevice::sendData, this, &MainClass::readHandCard);
        m_handDevice->startDevice(0);
    }
}

void MainClass::releaseHandDevice()
{
    // The controller lives for the process, so its destructor never runs: the reader's polling
    // thread is stopped when the application quits. Deleted at once, since no event loop is
    // left to run a deferred deletion.
    if (!m_handDevice)
        return;
    // Stopped before the deletion, so that the polling thread does not outlive its object.
    m_handDevice->stopDevice();
    delete m_handDevice;
    // Makes a second call harmless; quitting and the destructor both come here.
    m_handDevice = nullptr;
}

bool MainClass::initSysConfig()
{
    // The address and the device's identity go into the settings first, before the request to the
    // server further down.
    const QString serviceIp = m_config->getRegValue(QStringLiteral("service_ip"));
    const QString appid = m_config->getRegValue(QStringLiteral("appid"));
    const QString servicePort = m_config->getRegValue(QStringLiteral("service_port"));
    const QString deviceNo = m_config->getRegValue(QStringLiteral("deviceNo"));
    const QString deviceKey = m_config->getRegValue(QStringLiteral("deviceKey"));

    // The port passes through a number, so "08080" becomes 8080 and a missing one becomes 0.
    m_config->setApiUrl(QStringLiteral("http://%1:%2/api").arg(serviceIp).arg(toInt(servicePort)));
    m_config->setAppid(appid);
    m_config->setDeviceNo(deviceNo);
    // Same host as the API but with its own port. A port given to setSsePort() counts only if it
    // was set before this line runs.
    m_config->setSseUrl(QStringLiteral("http://%1:%2/sse").arg(serviceIp).arg(m_ssePort));

    const QHash<QString, QString> stored = orv::allSqlData();   // one opening of the store for both
    // Both positions are kept for addCommonPlayTopics(), which names its topics after them.
    m_zyPos = stored.value(orv::keys::kZyPos);
    m_jsPos = stored.value(orv::keys::kJsPos);

    m_config->setDeviceSecret(deviceKey);

    orv::ResultPtr<GetSysInitConfig> result(m_baa00Service->getSysInitConfig());
    if (result->code() != QLatin1String("0")) {
        m_message->showError(result->msg());
        return false;
    }
    SysInitDto *data = result->data();
    if (!data) {
        // A success without its record cannot configure the terminal: stay on the starting page.
        m_message->showError(QStringLiteral("获取系统配置失败：服务器未返回配置数据"));
        return false;
    }

    // Each part the reply lacks is replaced by a default object, so later code such as
    // qtParams()->pos_num() below can use the pointer without a null check.
    m_config->setQtParams(data->qtParams() ? new QtParamsDto(data->qtParams()) : new QtParamsDto());
    m_config->setJspzConfig(data->jspzConfig() ? new JspzConfigDto(data->jspzConfig()) : new JspzConfigDto());
    m_config->setSysConfig(data->sysConfig() ? new SysConfigDto(data->sysConfig()) : new SysConfigDto());
    m_config->setSysConfig1(data->config1() ? new SysConfig1Dto(data->config1()) : new SysConfig1Dto());
    m_config->setStoreName(data->storeName());

    // Emptied first, so that a second initialisation does not keep topics of functions no longer
    // granted. If the reply holds no modules the map stays empty and initMqtt() opens no stream.
    m_topicMap.clear();
    const Array<ModAuthDto *> modules = data->modAuth();
    if (!modules.isEmpty()) {
        const QString pos = m_config->qtParams()->pos_num();
        Array<ModAuthDto *> kept;   // shares the reply's records; the model copies them
        for (ModAuthDto *module : modules) {
            if (!module)
                continue;
            // "SYS_CTRL" only sets a flag and never enters the menu. The listed codes enter it in
            // the reply's order, and a code not listed here is dropped.
            const QString code = module->funcVal();
            if (code == QLatin1String("SYS_CTRL")) {
                m_config->setIsVisSysConfig(true);
            } else if (code == QLatin1String("CONSUME_CTRL") || code == QLatin1String("ROOMINFO_CTRL")
                       || code == QLatin1String("STAFF_QTZ_CTRL") || code == QLatin1String("DEPART_STOCK")
                       || code == QLatin1String("WX_CARD_BIND") || code == QLatin1String("HELP_BASH_WAIT")
                       || code == QLatin1String("CALL_V5_QUEUE")) {
                kept.append(module);
                addFunctionTopics(code, pos);
            }
        }
        m_config->setFuncMenu(new FuncMenuModel(kept));
        // Comes after the loop and does not depend on which functions were kept, only on the reply
        // holding modules.
        addCommonPlayTopics();
    }

    // Reached only with settings, menu and topics in place; both failure returns above leave the
    // status as it was. The version check that follows cannot turn the result into a failure.
    m_config->setISysStatus(2);
    checkVersion();
    return true;
}

void MainClass::initDb()
{
    // A value missing from the store leaves the default in the settings, except for common play
    // and the speech flag at the end, which are overwritten in any case.
    const QHash<QString, QString> stored = orv::allSqlData();   // one opening of the store
    const auto read = [&stored](const QString &key) { return stored.value(key); };
    QString value = read(orv::keys::kJsItemCount);
    // Any non-empty text is taken here, so "abc" sets the count to 0; the print counts below
    // accept only values above 0 and would keep their default.
    if (!value.isEmpty())
        m_config->jsItemCount = toInt(value);
    value = read(orv::keys::kConsItemCount);
    if (!value.isEmpty())
        m_config->consItemCount = toInt(value);
    value = read(orv::keys::kRoomItemCount);
    if (!value.isEmpty())
        m_config->roomItemCount = toInt(value);
    value = read(orv::keys::kJsAssignType);
    // Zero is a valid choice here, so only negative numbers are refused; a non-number reads as 0
    // and is accepted.
    if (!value.isEmpty() && toInt(value) >= 0)
        m_config->jsAssignType = toInt(value);
    value = read(orv::keys::kStopServerPrintCount);
    if (!value.isEmpty() && toInt(value) > 0)
        m_config->stopServerPrintCount = toInt(value);
    // This flag and the two set to true below are only ever switched on here; running initDb()
    // again does not switch them off.
    if (orv::keys::isSet(read(orv::keys::kHandCardDevice)))
        m_config->isHandCardDevice = 1;
    value = read(orv::keys::kLeaveRoomPrintCount);
    if (!value.isEmpty() && toInt(value) > 0)
        m_config->leaveRoomPrintCount = toInt(value);

    value = read(orv::keys::kZyTtsText);
    if (!value.isEmpty())
        m_config->setZyTtsText(value);
    value = read(orv::keys::kZyCount);
    if (!value.isEmpty())
        m_config->setZyCount(toInt(value));
    if (orv::keys::isSet(read(orv::keys::kIsNoMethod)))
        m_config->setIsNoMethod(true);
    if (orv::keys::isSet(read(orv::keys::kIsZyNeedAuth)))
        m_config->setIsZyNeedAuth(true);
    value = read(orv::keys::kV5TtsText);
    if (!value.isEmpty())
        m_config->setJsTtsText(value);
    value = read(orv::keys::kV5Count);
    if (!value.isEmpty())
        m_config->setJsCount(toInt(value));
    m_config->setIsCommonPlay(read(orv::keys::kIsCommonPlay));
    m_speechWanted = orv::keys::isSet(read(orv::keys::kIsUseTts));
}

QString MainClass::getSqlData(const QString &key)
{
    return orv::getSqlData(key);
}

bool MainClass::setSqlData(const QString &key, const QString &value)
{
    return orv::setSqlData(key, value);
}

void MainClass::cleanup()
{
}

// ---------------------------------------------------------------------------------------------
// Card-swipe routing

void MainClass::setReading(QList<BaseObject *> &readers, BaseObject *vm, bool reading)
{
    // Removing first keeps a listener in the list at most once. With [A, B], starting A again
    // gives [B, A]; stopping A then gives [B], and B receives the cards again.
    QMutexLocker lock(&m_readerMutex);
    readers.removeOne(vm);
    if (reading)
        readers.append(vm);   // the newest one gets the cards
}

void MainClass::startReadStaff(BaseObject *vm)
{
    setReading(m_staffReaders, vm, true);
}

void MainClass::stopReadStaff(BaseObject *vm)
{
    setReading(m_staffReaders, vm, false);
}

void MainClass::startReadHand(BaseObject *vm)
{
    // Without a reader nothing is registered, so a listener that starts before useHandDevice() has
    // to start again to receive cards.
    if (m_handDevice)
        setReading(m_handReaders, vm, true);
}

void MainClass::stopReadHand(BaseObject *vm)
{
    if (m_handDevice)
        setReading(m_handReaders, vm, false);
}

void MainClass::readStaffCard(const QString &number)
{
    // Noted before the dispatch, and also when nobody is listening.
    orv::noteCardNumber(number);
    if (!m_staffReaders.isEmpty() && m_staffReaders.last())
        m_staffReaders.last()->readingExec(number);
}

void MainClass::readHandCard(const QString &number)
{
    orv::noteCardNumber(number);
    if (!m_handReaders.isEmpty() && m_handReaders.last())
        m_handReaders.last()->readingHandExec(number);
}

int MainClass::showMsgConfirm(const QString &title, const QString &msg)
{
    // The answer must arrive through msgConfirmResult() while the emit is still running, so the
    // receiver has to be connected directly and block until the operator decides. Resetting to -1
    // first keeps an earlier answer from being returned; -1 means nobody answered.
    m_confirmResult = -1;
    emit msgConfirmSignal(title, msg);
    return m_confirmResult;
}

bool MainClass::confirmQuit()
{
    // the checks still running apart from those the server did not confirm
    const int running = orv::PendingOutcome::runningCount();
    // ... and, of those, the ones whose last read could not read the target at all
    const int unread = orv::PendingOutcome::unreadCount();
    // The unconfirmed count includes the unread ones, so they are taken out to name each check
    // once. With 2 running, 3 unconfirmed and 1 of those unread, the question lists 2, 2 and 1.
    const int unconfirmed = orv::PendingOutcome::unconfirmedCount() - unread;
    if (running == 0 && unconfirmed == 0 && unread == 0)
        return true;
    QStringList parts;
    if (running > 0)
        parts << QStringLiteral("%1项操作正在核对").arg(running);
    if (unconfirmed > 0)
        parts << QStringLiteral("%1项操作服务器未确认").arg(unconfirmed);
    if (unread > 0)
        parts << QStringLiteral("%1项操作无法核对").arg(unread);
    // Only the answer 1 quits; no answer (-1) keeps the program open.
    return showMsgConfirm(QStringLiteral("提示"),
                          QStringLiteral("有%1，仍要退出吗？").arg(parts.join(QStringLiteral("，"))))
        == 1;
}

void MainClass::msgConfirmResult(int result)
{
    m_confirmResult = result;
}

void MainClass::onDestruct(const QString &code)
{
    emit destructSignal(code);
}

// ---------------------------------------------------------------------------------------------
// Push topics and dispatch

void MainClass::addFunctionTopics(const QString &funcVal, const QString &pos)
{
    // With common play on, the DATA topics for the server's position are left out, and
    // addCommonPlayTopics() adds those of the locally stored positions instead. For
    // "HELP_BASH_WAIT" at position 3 with common play off, the topics are ZYCALL_DATA_3,
    // ZYCALL_QUEUE_3 and ZYCALL_QUEUE_.
    const bool commonPlay = m_config->isCommonPlay() == kCommonPlayOn;
    if (funcVal == QLatin1String("ROOMINFO_CTRL")) {
        for (const char *topic : {"ROOMSTATUS", "STAFFSTATUS", "CALLCHGDATA", "ROOMCALLSERVER"})
            m_topicMap.insert(QString::fromLatin1(topic), true);
    } else if (funcVal == QLatin1String("HELP_BASH_WAIT") && !pos.isEmpty()) {
        if (!commonPlay)
            m_topicMap.insert(QStringLiteral("ZYCALL_DATA_%1").arg(pos), true);
        m_topicMap.insert(QStringLiteral("ZYCALL_QUEUE_%1").arg(pos), true);
        m_topicMap.insert(QStringLiteral("ZYCALL_QUEUE_"), true);
    } else if (funcVal == QLatin1String("CALL_V5_QUEUE") && !pos.isEmpty()) {
        m_topicMap.insert(QStringLiteral("CALL_V5_QUEUE_%1").arg(pos), true);
        if (!commonPlay)
            m_topicMap.insert(QStringLiteral("CALL_V5_DATA_%1").arg(pos), true);
    }
}

void MainClass::addCommonPlayTopics()
{
    if (m_config->isCommonPlay() != kCommonPlayOn)
        return;
    // An empty position adds no topic. A topic that is already present stays single, since the map
    // is used as a set.
    if (!m_jsPos.isEmpty())
        m_topicMap.insert(QStringLiteral("CALL_V5_DATA_%1").arg(m_jsPos), true);
    if (!m_zyPos.isEmpty())
        m_topicMap.insert(QStringLiteral("ZYCALL_DATA_%1").arg(m_zyPos), true);
}

void MainClass::initMqtt()
{
    if (m_sseClient) {
        // Deferred deletion lets the old client finish whatever call it is in; the pointer is
        // cleared at once so that it is not used again.
        m_sseClient->deleteLater();
        m_sseClient = nullptr;
    }
    // Cleared before the early return, so pushUrl() is empty when there is no stream.
    m_pushUrl.clear();
    if (m_topicMap.isEmpty())
        return;

    // The two-argument arg() fills both places in one pass, so a "%2" inside the address would not
    // be replaced by the appid.
    QString url = QStringLiteral("%1/%2?topics=").arg(m_config->sseUrl(), m_config->appid());
    for (auto it = m_topicMap.constBegin(); it != m_topicMap.constEnd(); ++it) {
        // Topics follow the map's sorted order and each is followed by a comma, the last included:
        // A and B give "topics=A,B,".
        url.append(it.key());
        url.append(QLatin1Char(','));
    }
    m_pushUrl = url;
    qDebug() << url;

    m_sseClient = new SseClient();
    m_sseClient->setAppid(m_config->appid());
    // Both signals are connected before connectToServer(), so that no event slips by.
    connect(m_sseClient, &SseClient::messageReceived, this,
            // the push client logs each event once
            [this](const QString &topic, const QString &payload) { emit mqttSignal(topic, payload); });
    connect(m_sseClient, &SseClient::reopened, this, &MainClass::pushStreamReopened);
    m_sseClient->connectToServer(QUrl(url, QUrl::TolerantMode));
}

void MainClass::setMqttTopics(const QList<QString> &topics)
{
    Q_UNUSED(topics)
}

void MainClass::mqttEvent(QString topic, QString msg)
{
    if (m_config->isCommonPlay() != kCommonPlayOn || msg.isEmpty())
        return;
    // Matched by content, because the topic carries the position at its end, as in
    // "CALL_V5_DATA_3". Queue topics match neither test and are not spoken.
    const bool v5Call = topic.contains(QLatin1String("CALL_V5_DATA"));
    const bool zyCall = topic.contains(QLatin1String("ZYCALL_DATA"));
    if (!v5Call && !zyCall)
        return;

    if (v5Call)
        speakV5Calls(msg, m_config->jsTtsText(), m_config->jsCount());

    if (zyCall)
        speakBathCalls(msg);
}

void MainClass::speakV5Calls(const QString &msg, const QString &ttsText, int count)
{
    if (count < 1 || ttsText.isEmpty())
        return;
    QList<QJsonObject> calls;
    if (!cardCalls(msg, calls))
        return;
    for (const QJsonObject &call : qAsConst(calls)) {
        // toString() returns empty text for a missing field and for a value that is no JSON
        // string, so a number such as 12 is not read.
        const QString cardNo = call.value(QLatin1String("cardNo")).toString();
        const QString roomNo = call.value(QLatin1String("roomNo")).toString();
        const QString itemName = call.value(QLatin1String("itemName")).toString();

        // Built twice from one template: masked for the log and spelled out for the voice. With
        // "[box]-[room]", card "12" and room "5", the spoken text is "1 2 -5" followed by six
        // spaces.
        auto compose = [&](const QString &card) {
            return fillSpeechTemplate(ttsText + QStringLiteral("      "),
                                      {{QLatin1String("[box]"), card},
                                       {QLatin1String("[room]"), roomNo},
                                       {QLatin1String("[name]"), itemName}});
        };
        const QString logText = compose(orv::maskCardNo(cardNo));
        qDebug() << "语音: " + logText;
        ttsAddData(compose(spellCard(cardNo)), count, logText);
    }
}

void MainClass::speakBathCalls(const QString &msg)
{
    QList<QJsonObject> calls;
    if (!cardCalls(msg, calls))
        return;
    for (const QJsonObject &call : qAsConst(calls)) {
        const QString cardNo = call.value(QLatin1String("cardNo")).toString();
        QString pattern = m_config->zyTtsText() + QStringLiteral("      ");
        // A template without the marker would never name the card, so the fallback replaces the
        // whole pattern, added spaces included.
        if (!m_config->zyTtsText().contains(QLatin1String("%1")))
            pattern = orv::keys::zyTtsTextFallback();
        // Exactly the marker "%1", wherever it stands: "%0" stays text, "%10" is the card and "0".
        const QLatin1String marker("%1");
        ttsAddData(fillSpeechTemplate(pattern, {{marker, spellCard(cardNo)}}), m_config->zyCount(),
                   fillSpeechTemplate(pattern, {{marker, orv::maskCardNo(cardNo)}}));
    }
}

// ---------------------------------------------------------------------------------------------
// Speech queue

void MainClass::ttsAddData(const QString &text, int count)
{
    ttsAddData(text, count, QString());
}

void MainClass::ttsAddData(const QString &text, int count, const QString &logText)
{
    // Nothing would ever drain entries that no engine speaks: a push stream could fill memory.
    if (!m_tts)
        return;
    QMutexLocker lock(&m_ttsMutex);
    // At 300 entries the oldest leaves before the new one joins, so the queue never grows past
    // 300.
    if (m_ttsList.size() >= kSpeechQueueBound) {
        if (!m_ttsOverflowWarned)
            qWarning() << "语音队列已满, 丢弃最早的播报";
        m_ttsOverflowWarned = true;
        m_ttsList.removeFirst();
    } else if (m_ttsList.size() < kMaxQueuedSpeech) {
        // The warning is armed again only once fewer than 100 entries wait. A queue hovering just
        // under 300 therefore does not warn on every push.
        m_ttsOverflowWarned = false;
    }
    m_ttsList.append(tts_data{count, text, logText});
}

void MainClass::initTts()
{
    initTts(makeSpeechEngine());
}

void MainClass::initTts(std::unique_ptr<SpeechEngine> engine)
{
    // An engine set earlier is destroyed here; the queue is kept for the new one.
    m_tts = std::move(engine);
    m_ttsReady = true;
    // An exception from the engine is logged and start-up goes on with whatever was set up to that
    // point.
    try {
        if (m_tts)
            m_tts->setVolume(1.0);
        // Started even without an engine; drainSpeech() then simply empties the queue.
        m_ttsTimer->start();

        const QString language = getSqlData(orv::keys::kTtsLanguage);
        const QString voice = getSqlData(orv::keys::kTtsVoice);
        QString speed = getSqlData(orv::keys::kTtsSpeed);
        if (speed.isEmpty())
            speed = QStringLiteral("0");
        if (!m_tts)
            return;
        // A non-number gives 0, the same as no setting. The decimal sign must be a point: "0,5"
        // gives 0 as well.
        m_tts->setRate(speed.toDouble());

        const QVector<QLocale> locales = m_tts->availableLocales();
        for (const QLocale &locale : locales) {
            // Must match the stored setting letter for letter, for example "Deutsch
            // (Deutschland)". Without a match the engine keeps its own locale.
            const QString name =
                QStringLiteral("%1 (%2)").arg(locale.nativeLanguageName(), locale.nativeCountryName());
            if (name == language) {
                m_tts->setLocale(locale);
                break;
            }
        }
        // Asked for after the locale is set, since the voices on offer may depend on it.
        const QStringList voices = m_tts->availableVoices();
        for (const QString &name : voices) {
            if (name == voice) {
                m_tts->setVoice(name);
                break;
            }
        }
    } catch (const std::exception &) {
        qDebug() << "TTS 异常";
    }
}

void MainClass::drainSpeech()
{
    // Stopped while entries are handed over, so no tick comes in between. Both ways out of this
    // method start it again; without that, speech would end for good.
    m_ttsTimer->stop();
    {
        // A backlog over the limit is dropped whole rather than trimmed: 100 entries are still
        // spoken, 101 are all discarded.
        QMutexLocker lock(&m_ttsMutex);
        // Without an engine nothing is ever said: drop what waits, as an overfull queue is.
        if (m_ttsList.size() > kMaxQueuedSpeech || !m_tts)
            m_ttsList.clear();
    }
    for (;;) {
        tts_data entry;
        {
            QMutexLocker lock(&m_ttsMutex);
            if (m_ttsList.isEmpty())
                break;
            // The engine exists here: without one the list was just cleared and ttsAddData() adds
            // nothing, so the empty check above has already left the loop. A busy engine leaves
            // the entry in the queue for the next tick.
            if (!m_tts->isReady()) {
                lock.unlock();
                m_ttsTimer->start();
                return;
            }
            // Taken under the lock but spoken after its release, so the engine call does not hold
            // up code that queues more.
            entry = m_ttsList.takeFirst();
        }
        qDebug() << "播报: " + (entry.logText.isEmpty() ? entry.text : entry.logText);
        // A count of 0 or less says nothing, and the entry is still used up.
        for (int i = 0; i < entry.count; ++i)
            m_tts->say(entry.text);
    }
    m_ttsTimer->start();
}

int MainClass::queuedSpeech() const
{
    QMutexLocker lock(&m_ttsMutex);
    return m_ttsList.size();
}

QList<tts_data> MainClass::speechQueue() const
{
    // Returns a copy, so the caller can go through it without holding the lock.
    QMutexLocker lock(&m_ttsMutex);
    return m_ttsList;
}

bool MainClass::isSpeechRunning() const
{
    return m_ttsTimer->isActive();
}

void MainClass::setSpeechInterval(int msec)
{
    m_ttsTimer->setInterval(msec);
}

// ---------------------------------------------------------------------------------------------
// Keep-alive, version check, scale

void MainClass::startTimer()
{
    // Starting a running timer would begin its wait anew. A second screen opened at minute 40
    // leaves the call due at minute 45 instead of moving it to minute 85.
    if (m_keepAliveTimer->isActive())
        return;
    qDebug() << "定时器打开";
    m_keepAliveTimer->start();
}

void MainClass::stopTimer()
{
    {
        // Announcements still waiting are dropped along with the keep-alive, while the speech
        // timer goes on running.
        QMutexLocker lock(&m_ttsMutex);
        m_ttsList.clear();
    }
    qDebug() << "定时器关闭";
    // Starts are not counted: one stop ends the keep-alive however often startTimer() was called.
    m_keepAliveTimer->stop();
}

void MainClass::setKeepAliveInterval(int msec)
{
    // A timer that is already running begins its wait again with the new interval.
    m_keepAliveTimer->setInterval(msec);
}

int MainClass::keepAliveInterval() const
{
    return m_keepAliveTimer->interval();
}

bool MainClass::isKeepAliveRunning() const
{
    return m_keepAliveTimer->isActive();
}

void MainClass::keepAlive()
{
    // The reply is held only so that it is released; its code is not looked at, and the repeating
    // timer makes the next attempt.
    orv::ResultPtr<ApiRes> result(m_baa00Service->keepLogin());
}

bool MainClass::isNewerVersion(const QString &offered, const QString &own)
{
    // Segments compare as numbers, so "0.2.10" is newer than "0.2.08", while "0.2" is older than
    // "0.2.0". Text after the numbers is ignored, and text without a leading number counts as
    // older than any real version.
    return QVersionNumber::compare(QVersionNumber::fromString(offered), QVersionNumber::fromString(own)) > 0;
}

void MainClass::checkVersion()
{
    orv::ResultPtr<GetClientVersion> result(
        m_baa00Service->getClientVersion(QJsonObject{{QStringLiteral("type"), 3}}));
    // A failed or empty answer is passed over without a message, as the terminal works without it.
    if (result->code() != QLatin1String("0") || !result->data() || result->data()->version().isEmpty())
        return;
    if (!isNewerVersion(result->data()->version(), QString::fromLatin1(kOwnVersion)))
        return;
    // Stored before the signal, so that its receivers can already read the new version.
    m_config->setNewVersion(new VersionDto(result->data()));
    emit updateSignal();
}

void MainClass::sensorOpen()
{
    // The port setting is read at each call, so a changed one takes effect the next time the scale
    // is opened.
    m_sensor.openDevice(getSqlData(orv::keys::kSensorCom));
}

int MainClass::sensorZero()
{
    return m_sensor.zero();
}

int MainClass::sensorTrae()
{
    return m_sensor.tare();
}
