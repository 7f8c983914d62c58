#include "modules/module5/Module5Vm.h"

#include "app/MainClass.h"
#include "common/MyMessage.h"
#include "devices/RawHidDevice.h"
#include "net/GlobalConfig.h"
#include "printing/PosPrint.h"

#include <QSerialPortInfo>
#include <QTimer>
#include <QtDebug>

namespace {

const QString kOne = QStringLiteral("1");
const QString kZero = QStringLiteral("0");
const QString kNewDeviceRow = QStringLiteral("自动识别(新插入的设备)");

QString flag(bool on)
{
    return on ? kOne : QString();
}

// Base 10; text that is not a number gives 0.
int toInt(const QString &text)
{
    return text.toInt();
}

QString entryAt(const QStringList &list, int index)
{
    return index >= 0 && index < list.size() ? list.at(index) : QString();
}

bool inside(const QStringList &list, int index)
{
    return index >= 0 && index < list.size();
}

QStringList systemSerialPorts()
{
    QStringList ports;
#ifndef Q_OS_WIN
    const QList<QSerialPortInfo> infos = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : infos)
        ports << info.systemLocation();
    ports.sort();
#endif
    return ports;
}

Module5Sources &defaultSources()
{
    static Module5Sources sources = Module5Sources::system();
    return sources;
}

} // namespace

Module5Sources Module5Sources::system()
{
    Module5Sources s;
    s.printers = [] { return orv::installedPrinterNames(); };
    s.keyboards = [] { return RawHidDevice::enumKeyboardDevices(); };
    s.serialPorts = systemSerialPorts;
    s.speech = makeSpeechEngine;
    return s;
}

void Module5Vm::setDefaultSources(Module5Sources sources)
{
    const Module5Sources system = Module5Sources::system();
    Module5Sources &d = defaultSources();
    d.printers = sources.printers ? sources.printers : system.printers;
    d.keyboards = sources.keyboards ? sources.keyboards : system.keyboards;
    d.serialPorts = sources.serialPorts ? sources.serialPorts : system.serialPorts;
    d.speech = sources.speech ? sources.speech : system.speech;
}

Module5Vm::Module5Vm(QObject *parent)
    : Module5Vm(defaultSources(), parent)
{
}

Module5Vm::Module5Vm(Module5Sources sources, QObject *parent)
    : QObject(parent)
    , m_mainClass(MainClass::getInstance())
    , m_myMessage(MyMessage::getInstance())
    , m_globalConfig(GlobalConfig::getInstance())
    , m_sources(std::move(sources))
{
    m_pPrintModel = new StringModel;
    m_pPrintModeModel = new StringModel;
    m_pVoiceModel = new StringModel;
    m_pComModel = new StringModel;
    m_pLangModel = new StringModel;
    m_pHandModel = new StringModel;
    m_pUsbKbdModel = new StringModel;

    loadPrinters();
    loadPorts();
    loadSingleValues();
    loadSpeech();
    setJsAssIndex(toInt(m_mainClass->getSqlData(QStringLiteral("js_assign_type"))));
    loadCounts();
    loadHandReader();
    const QString sensorCom = m_mainClass->getSqlData(QStringLiteral("sensor_com"));
    setSensorIndex(m_comList.indexOf(sensorCom));
    loadUsbReader();

    m_scanTimer = new QTimer(this);
    m_scanTimer->setInterval(kScanInterval);
    connect(m_scanTimer, &QTimer::timeout, this, [this] {
        if (m_isUsbKbd)
            refreshUsbKbdDevices();
    });
    m_scanTimer->start();
}

Module5Vm::~Module5Vm()
{
    for (StringModel *model : {m_pPrintModel, m_pPrintModeModel, m_pVoiceModel, m_pComModel, m_pLangModel,
                               m_pHandModel, m_pUsbKbdModel})
        model->deleteLater();
}

void Module5Vm::loadPrinters()
{
    const QString print = m_mainClass->getSqlData(QStringLiteral("print"));
    const QString printMode = m_mainClass->getSqlData(QStringLiteral("print_mode"));

    QStringList printers = m_sources.printers ? m_sources.printers() : QStringList();
    printers.prepend(QString());
    m_pPrintModel->update(printers);
    setPrintIndex(printers.indexOf(print));

    m_pPrintModeModel->update({QStringLiteral("TM48"), QStringLiteral("TM42")});
    setPrintModeIndex(printMode == kOne ? 1 : 0);
}

void Module5Vm::loadPorts()
{
    QStringList ports{QString()};
    for (int i = 1; i <= 8; ++i)
        ports << QStringLiteral("COM%1").arg(i);
    // Elsewhere the system's serial ports follow, so a venue can pick its readers' real port;
    // the nine fixed entries stay first so stored values keep their positions.
    const QStringList extra = m_sources.serialPorts ? m_sources.serialPorts() : QStringList();
    for (const QString &port : extra) {
        if (!port.isEmpty() && !ports.contains(port))
            ports << port;
    }
    setComList(ports);
    m_pComModel->update(ports);
    setComIndex(ports.indexOf(m_mainClass->getSqlData(QStringLiteral("staff_device_com"))));
}

void Module5Vm::loadSingleValues()
{
    const auto isSet = [this](const char *key) {
        return m_mainClass->getSqlData(QString::fromLatin1(key)) == kOne;
    };
    setIsSinglePrint(isSet("is_single_print"));
    setIsOpenRoomPrint(isSet("is_open_room_print"));
    setIsNoMethod(isSet("is_no_method"));
    setIsSmallImgMode(isSet("is_small_img_mode"));
    setIsZyNeedAuth(isSet("is_zy_need_auth"));
    setIsCallNextNeedAuth(isSet("is_call_next_need_auth"));
    setIsCallMoreNeedAuth(isSet("is_call_more_need_auth"));
    setIsV5UpMoveNeedAuth(isSet("is_v5_up_move_need_auth"));
    setIsV5DownMoveNeedAuth(isSet("is_v5_down_move_need_auth"));
    setIsV5PassNeedAuth(isSet("is_v5_pass_need_auth"));
    setIsV5DelNeedAuth(isSet("is_v5_del_need_auth"));
    setIsV5CallNextNeedAuth(isSet("is_v5_call_next_need_auth"));
    setIsV5CallNeedAuth(isSet("is_v5_call_need_auth"));

    const QString v5Text = m_mainClass->getSqlData(QStringLiteral("v5_tts_text"));
    if (!v5Text.isEmpty())
        setV5tts(v5Text);
    const QString v5Count = m_mainClass->getSqlData(QStringLiteral("v5_count"));
    if (!v5Count.isEmpty())
        setV5Count(toInt(v5Count));
    // Checked exactly when the readers take it as on.
    setIsCommonPlay(isSet("is_common_play"));
    setZyPos(m_mainClass->getSqlData(QStringLiteral("zy_pos")));
    setJsPos(m_mainClass->getSqlData(QStringLiteral("js_pos")));
}

void Module5Vm::loadSpeech()
{
    const QString useTts = m_mainClass->getSqlData(QStringLiteral("is_use_tts"));
    const QString language = m_mainClass->getSqlData(QStringLiteral("tts_language"));
    const QString voice = m_mainClass->getSqlData(QStringLiteral("tts_voice"));
    const QString speed = m_mainClass->getSqlData(QStringLiteral("tts_speed"));
    setSpeed(toInt(speed));

    // The announcement settings stand apart from the speech flag: a save with speech off must
    // not overwrite them with the defaults.
    const QString zyCount = m_mainClass->getSqlData(QStringLiteral("zy_count"));
    setZyCount(zyCount.isEmpty() ? 2 : toInt(zyCount));
    const QString zyText = m_mainClass->getSqlData(QStringLiteral("zy_tts_text"));
    if (!zyText.isEmpty())
        setZytts(zyText);

    setIsUseTts(useTts == kOne);
    if (!m_isUseTts)
        return;

    m_tts = m_sources.speech ? m_sources.speech() : nullptr;
    if (!m_tts)
        return;

    m_locales = m_tts->availableLocales();
    QStringList labels;
    for (int i = 0; i < m_locales.size(); ++i) {
        const QLocale &locale = m_locales.at(i);
        const QString label =
            QStringLiteral("%1 (%2)").arg(locale.nativeLanguageName(), locale.nativeCountryName());
        labels << label;
        if (label == language) {
            m_tts->setLocale(locale);
            m_langIndex = i;
        }
    }
    qDebug() << "语言列表:" << labels << "当前语言:" << language;
    setLangList(labels);
    m_pLangModel->update(labels);

    const QStringList voices = m_tts->availableVoices();
    setVoiceList(voices);
    const int voiceAt = voices.indexOf(voice);
    if (voiceAt >= 0)
        setVoiceIndex(voiceAt);
    qDebug() << "语音库:" << voices << "当前语音:" << voice;
    m_pVoiceModel->update(voices);
}

void Module5Vm::loadCounts()
{
    const auto above = [this](const char *key, int floor, void (Module5Vm::*set)(const int &)) {
        const QString value = m_mainClass->getSqlData(QString::fromLatin1(key));
        if (!value.isEmpty() && toInt(value) > floor)
            (this->*set)(toInt(value));
    };
    above("js_item_count", 4, &Module5Vm::setJsItemCount);
    above("cons_item_count", 4, &Module5Vm::setConsItemCount);
    above("room_item_count", 7, &Module5Vm::setRoomItemCount);

    const QString stopCount = m_mainClass->getSqlData(QStringLiteral("stop_server_print_count"));
    if (!stopCount.isEmpty())
        setStopServerCount(toInt(stopCount));
    const QString leaveCount = m_mainClass->getSqlData(QStringLiteral("leave_room_print_count"));
    if (!leaveCount.isEmpty())
        setLeaveRoomCount(toInt(leaveCount));
}

void Module5Vm::loadHandReader()
{
    const QStringList kinds{QStringLiteral("使用员工读卡器"), QStringLiteral("使用手牌读卡器")};
    setHandList(kinds);
    m_pHandModel->update(kinds);
    setHandIndex(m_mainClass->getSqlData(QStringLiteral("hand_card_device")) == kOne ? 1 : 0);
    setHandComIndex(m_comList.indexOf(m_mainClass->getSqlData(QStringLiteral("hand_card_com"))));
    setIsRfid8(m_mainClass->getSqlData(QStringLiteral("is_rfid_8")) == kOne);
}

void Module5Vm::loadUsbReader()
{
    setIsUsbKbd(m_mainClass->getSqlData(QStringLiteral("staff_device_type")) == kOne);
    setUsbKbdBlock(m_mainClass->getSqlData(QStringLiteral("staff_device_block_input")) != kZero);
    setIsUsbKbdRfid8(m_mainClass->getSqlData(QStringLiteral("staff_device_rfid8")) == kOne);
    refreshUsbKbdDevices();
}

QString Module5Vm::storedUsbKey() const
{
    return m_mainClass->getSqlData(QStringLiteral("staff_device_vidpid")).trimmed();
}

void Module5Vm::refreshUsbKbdDevices()
{
    const QString saved = storedUsbKey();
    const QStringList entries = m_sources.keyboards ? m_sources.keyboards() : QStringList();

    QStringList current;
    for (const QString &entry : entries) {
        const QString key = entry.section(QLatin1Char('\t'), 0, 0);
        if (!key.isEmpty() && !current.contains(key))
            current << key;
    }
    if (!m_firstScan) {
        for (const QString &key : qAsConst(current)) {
            if (!m_previousScan.contains(key))
                m_newUsbKey = key;
        }
    }
    m_firstScan = false;
    if (!m_newUsbKey.isEmpty() && !current.contains(m_newUsbKey))
        m_newUsbKey.clear();
    m_previousScan = current;

    QStringList keys = current;
    keys.prepend(QString());
    if (keys != m_usbKbdKeys || m_pUsbKbdModel->rowCount() == 0) {
        m_usbKbdKeys = keys;
        QStringList rows = current;
        rows.prepend(kNewDeviceRow);
        m_pUsbKbdModel->update(rows);
    }

    const int savedAt = saved.isEmpty() ? -1 : m_usbKbdKeys.indexOf(saved, 1);
    setUsbKbdIndex(savedAt > 0 ? savedAt : 0);
    // What save() would store: a newly plugged reader wins over the stored key.
    setUsbKbdDeviceName(m_newUsbKey.isEmpty() ? saved : m_newUsbKey);
}

void Module5Vm::setLangIndex(int index)
{
    if (index == m_langIndex)
        return;
    m_langIndex = index;
    emit langIndexChanged();
    if (!m_tts || index < 0 || index >= m_locales.size())
        return;
    m_tts->setLocale(m_locales.at(index));
    const QStringList voices = m_tts->availableVoices();
    m_voiceList = voices;
    emit voiceListChanged();
    m_pVoiceModel->update(voices);
}

bool Module5Vm::save()
{
    // The USB reader's key is settled before anything is written, so a refusal leaves the store
    // as it was.
    QString usbKey;
    if (!m_newUsbKey.isEmpty()) {
        usbKey = m_isUsbKbd ? m_newUsbKey : QString();
    } else {
        const QString stored = storedUsbKey();
        if (m_isUsbKbd && stored.isEmpty()) {
            m_myMessage->ShowError(QStringLiteral("未检测到USB键盘口读卡器设备，请先插入设备再保存"));
            return false;
        }
        usbKey = m_isUsbKbd ? stored : QString();
    }

    // A null text would be bound as SQL NULL, which the value column refuses: clear means "".
    const auto write = [this](const char *key, const QString &value) {
        return m_mainClass->setSqlData(QString::fromLatin1(key), value.isNull() ? QStringLiteral("") : value);
    };
    const QList<QString> printers = m_pPrintModel->getAll();
    if (!write("print", entryAt(printers, m_printIndex))
        || !write("print_mode", QString::number(m_printModeIndex))) {
        m_myMessage->ShowError(QStringLiteral("保存打印机参数失败"));
        return false;
    }
    if (!write("staff_device_com", entryAt(m_comList, m_comIndex))
        || !write("staff_device_type", m_isUsbKbd ? kOne : kZero)) {
        m_myMessage->ShowError(QStringLiteral("保存读卡器参数失败"));
        return false;
    }
    write("staff_device_vidpid", usbKey);

    write("staff_device_block_input", m_usbKbdBlock ? kOne : kZero);
    write("staff_device_rfid8", flag(m_isUsbKbdRfid8));
    write("is_single_print", flag(m_isSinglePrint));
    write("is_open_room_print", flag(m_isOpenRoomPrint));
    write("is_no_method", flag(m_isNoMethod));
    write("is_small_img_mode", flag(m_isSmallImgMode));
    write("is_zy_need_auth", flag(m_isZyNeedAuth));
    write("is_call_next_need_auth", flag(m_isCallNextNeedAuth));
    write("is_call_more_need_auth", flag(m_isCallMoreNeedAuth));
    if (inside(m_langList, m_langIndex))
        write("tts_language", m_langList.at(m_langIndex));
    if (inside(m_voiceList, m_voiceIndex))
        write("tts_voice", m_voiceList.at(m_voiceIndex));
    write("tts_speed", QString::number(m_speed));
    write("cons_item_count", QString::number(m_consItemCount));
    write("js_item_count", QString::number(m_jsItemCount));
    write("room_item_count", QString::number(m_roomItemCount));
    write("stop_server_print_count", QString::number(m_stopServerCount));
    write("leave_room_print_count", QString::number(m_leaveRoomCount));
    write("is_use_tts", flag(m_isUseTts));
    write("js_assign_type", QString::number(m_jsAssIndex));
    write("hand_card_device", QString::number(m_handIndex));
    if (inside(m_comList, m_handComIndex))
        write("hand_card_com", m_comList.at(m_handComIndex));
    if (inside(m_comList, m_sensorIndex))
        write("sensor_com", m_comList.at(m_sensorIndex));
    if (m_zyCount >= 0)
        write("zy_count", QString::number(m_zyCount));
    write("is_rfid_8", QString());
    if (m_isRfid8)
        write("is_rfid_8", kOne);
    // The readers speak their own default for a template without the card number.
    if (!m_zytts.contains(QLatin1String("%1")))
        m_zytts.clear();
    write("zy_tts_text", m_zytts);
    write("is_v5_up_move_need_auth", flag(m_isV5UpMoveNeedAuth));
    write("is_v5_down_move_need_auth", flag(m_isV5DownMoveNeedAuth));
    write("is_v5_pass_need_auth", flag(m_isV5PassNeedAuth));
    write("is_v5_del_need_auth", flag(m_isV5DelNeedAuth));
    write("is_v5_call_need_auth", flag(m_isV5CallNeedAuth));
    write("is_v5_call_next_need_auth", flag(m_isV5CallNextNeedAuth));
    write("v5_tts_text", m_v5tts);
    write("v5_count", QString::number(m_v5Count));
    write("is_common_play", flag(m_isCommonPlay));
    write("zy_pos", m_zyPos);
    write("js_pos", m_jsPos);

    m_myMessage->showOk(QStringLiteral("参数保存成功"));
    return true;
}
