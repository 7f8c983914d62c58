/*
 * Loads the terminal's settings from the local store into bindable properties and writes them back
 * on save(). The constructor runs the load steps once, and each fills its selection lists and
 * looks the stored value up in them, so most choices live as an index until save() turns them back
 * into text. Printers, keyboards, ports, speech and the writer come from a Module5Sources and can
 * be replaced, while reads go through MainClass. A timer repeats the keyboard scan, and the key it
 * finds newly plugged in decides which USB reader save() stores.
 */
#include "modules/module5/Module5Vm.h"

#include "app/MainClass.h"
#include "common/LocalSettings.h"
#include "common/MyMessage.h"
#include "common/SettingKeys.h"
#include "devices/RawHidDevice.h"
#include "net/GlobalConfig.h"
#include "printing/PosPrint.h"

#include <QSerialPortInfo>
#include <QTimer>
#include <QtDebug>

namespace keys = orv::keys;

namespace {

const QString kOne = QStringLiteral("1");
// An explicit "0" is written just for the reader type and the input block; the other switches are
// stored as "1" or, when off, as an empty text by flag().
const QString kZero = QStringLiteral("0");
// Text of row 0 in the USB list, the row whose key is empty.
const QString kNewDeviceRow = QStringLiteral("自动识别(新插入的设备)");

QString flag(bool on)
{
    return on ? kOne : QStringLiteral("");
}

// An index outside the list, such as -1 for no selection, gives an empty text, so a setting
// written through this is cleared.
QString entryAt(const QStringList &list, int index)
{
    return index >= 0 && index < list.size() ? list.at(index) : QStringLiteral("");
}

// For settings that save() must leave as stored when no valid row is selected: in a list of three,
// -1 and 3 both fail.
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
    // Sorted so that the order shown does not depend on the order in which the system reports the
    // ports.
    ports.sort();
#endif
    return ports;
}

// One shared set, built on first use and returned by reference so that setDefaultSources() can
// change it in place. View models already built keep their own copy.
Module5Sources &defaultSources()
{
    static Module5Sources sources = Module5Sources::system();
    return sources;
}

} // namespace

// The members are functions and not finished lists, so each call asks the machine again; the
// repeated USB scan depends on that.
Module5Sources Module5Sources::system()
{
    Module5Sources s;
    s.printers = [] { return orv::installedPrinterNames(); };
    s.keyboards = [] { return RawHidDevice::enumKeyboardDevices(); };
    s.serialPorts = systemSerialPorts;
    s.speech = makeSpeechEngine;
    s.store = [](const QString &key, const QString &value) { return orv::setSqlData(key, value); };
    return s;
}

// An empty member takes the system's function, not the one set by an earlier call, so passing a
// default-built Module5Sources restores everything.
void Module5Vm::setDefaultSources(Module5Sources sources)
{
    const Module5Sources system = Module5Sources::system();
    Module5Sources &d = defaultSources();
    d.printers = sources.printers ? sources.printers : system.printers;
    d.keyboards = sources.keyboards ? sources.keyboards : system.keyboards;
    d.serialPorts = sources.serialPorts ? sources.serialPorts : system.serialPorts;
    d.speech = sources.speech ? sources.speech : system.speech;
    d.store = sources.store ? sources.store : system.store;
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
    // The order matters: loadPorts() must run before the hand reader and the sensor are loaded,
    // because both look up their port in m_comList and would get -1 from an empty list.
    loadPrinters();
    loadPorts();
    loadSingleValues();
    loadSpeech();
    setJsAssIndex(keys::toNumber(read(keys::kJsAssignType)));
    loadCounts();
    loadHandReader();
    // An empty setting matches the blank entry at 0, and a stored port is found because
    // loadPorts() added it if it was absent.
    setSensorIndex(m_comList.indexOf(read(keys::kSensorCom)));
    loadUsbReader();

    m_scanTimer = new QTimer(this);
    m_scanTimer->setInterval(kScanInterval);
    // The timer runs whichever reader is chosen and the tick tests the flag, so changing the
    // reader type needs no start or stop. A keyboard plugged in while the flag was off counts as
    // new at the next scan.
    connect(m_scanTimer, &QTimer::timeout, this, [this] {
        if (m_isUsbKbd)
            refreshUsbKbdDevices();
    });
    m_scanTimer->start();
}

QString Module5Vm::read(QLatin1String key) const
{
    return m_mainClass->getSqlData(key);
}

void Module5Vm::loadPrinters()
{
    const QString print = read(keys::kPrint);
    const QString printMode = read(keys::kPrintMode);

    // Sources handed to the constructor are not completed the way setDefaultSources() does it, so
    // a member may be empty and is tested before use.
    QStringList printers = m_sources.printers ? m_sources.printers() : QStringList();
    // The blank row lets the operator choose no printer. An empty setting finds it at 0; a stored
    // printer that is not installed gives -1.
    printers.prepend(QStringLiteral(""));
    pPrintModel()->update(printers);
    setPrintIndex(printers.indexOf(print));

    pPrintModeModel()->update({QStringLiteral("TM48"), QStringLiteral("TM42")});
    // Any stored value other than "1" selects the first row.
    setPrintModeIndex(printMode == kOne ? 1 : 0);
}

void Module5Vm::loadPorts()
{
    // With the blank entry at 0, the index of a fixed port equals its number: COM3 is at 3, and
    // the first additional port lands at 9.
    QStringList ports{QStringLiteral("")};
    for (int i = 1; i <= 8; ++i)
        ports << QStringLiteral("COM%1").arg(i);
    // Elsewhere the system's serial ports follow, so a venue can pick its readers' real port;
    // the nine fixed entries stay first so stored values keep their positions.
    const QStringList extra = m_sources.serialPorts ? m_sources.serialPorts() : QStringList();
    for (const QString &port : extra) {
        if (!port.isEmpty() && !ports.contains(port))
            ports << port;
    }
    // A stored port the system does not list now (an adapter unplugged or renamed for a moment)
    // stays in the list, so a save keeps it unless the operator picks another; the three readers
    // alike.
    for (QLatin1String key : {keys::kStaffDeviceCom, keys::kHandCardCom, keys::kSensorCom}) {
        // Two readers stored on the same unlisted port add one entry, since the second finds the
        // first one's.
        const QString stored = read(key);
        if (!stored.isEmpty() && !ports.contains(stored))
            ports << stored;
    }
    setComList(ports);
    pComModel()->update(ports);
    setComIndex(ports.indexOf(read(keys::kStaffDeviceCom)));
}

void Module5Vm::loadSingleValues()
{
    const auto isSet = [this](QLatin1String key) { return keys::isSet(read(key)); };
    setIsSinglePrint(isSet(keys::kIsSinglePrint));
    setIsOpenRoomPrint(isSet(keys::kIsOpenRoomPrint));
    setIsNoMethod(isSet(keys::kIsNoMethod));
    setIsSmallImgMode(isSet(keys::kIsSmallImgMode));
    setIsZyNeedAuth(isSet(keys::kIsZyNeedAuth));
    setIsCallNextNeedAuth(isSet(keys::kIsCallNextNeedAuth));
    setIsCallMoreNeedAuth(isSet(keys::kIsCallMoreNeedAuth));
    setIsV5UpMoveNeedAuth(isSet(keys::kIsV5UpMoveNeedAuth));
    setIsV5DownMoveNeedAuth(isSet(keys::kIsV5DownMoveNeedAuth));
    setIsV5PassNeedAuth(isSet(keys::kIsV5PassNeedAuth));
    setIsV5DelNeedAuth(isSet(keys::kIsV5DelNeedAuth));
    setIsV5CallNextNeedAuth(isSet(keys::kIsV5CallNextNeedAuth));
    setIsV5CallNeedAuth(isSet(keys::kIsV5CallNeedAuth));

    const QString v5Text = read(keys::kV5TtsText);
    // An empty stored text keeps the property's default template. save() writes this template
    // unchanged, so clearing it brings the default back at the next load.
    if (!v5Text.isEmpty())
        setV5tts(v5Text);
    setV5Count(keys::numberOr(read(keys::kV5Count), m_v5Count));
    // Checked exactly when the readers take it as on.
    setIsCommonPlay(isSet(keys::kIsCommonPlay));
    setZyPos(read(keys::kZyPos));
    setJsPos(read(keys::kJsPos));
}

void Module5Vm::loadSpeech()
{
    const QString useTts = read(keys::kIsUseTts);
    const QString language = read(keys::kTtsLanguage);
    const QString voice = read(keys::kTtsVoice);
    setSpeed(keys::toNumber(read(keys::kTtsSpeed)));

    // The announcement settings do not depend on the speech flag: a save with speech off must
    // not put the defaults in their place.
    setZyCount(keys::numberOr(read(keys::kZyCount), keys::kZyCountDefault));
    const QString zyText = read(keys::kZyTtsText);
    if (!zyText.isEmpty())
        setZytts(zyText);

    setIsUseTts(keys::isSet(useTts));
    // On this return and the next one the language and voice lists stay empty, and save() then
    // leaves the stored language and voice untouched.
    if (!m_isUseTts)
        return;

    m_tts = m_sources.speech ? m_sources.speech() : nullptr;
    if (!m_tts)
        return;

    m_locales = m_tts->availableLocales();
    QStringList labels;
    for (int i = 0; i < m_locales.size(); ++i) {
        const QLocale &locale = m_locales.at(i);
        // The label itself is what save() stores, for example "Deutsch (Deutschland)", so the
        // match below compares texts and not locale codes.
        const QString label =
            QStringLiteral("%1 (%2)").arg(locale.nativeLanguageName(), locale.nativeCountryName());
        labels << label;
        if (label == language) {
            // Set before the voices are requested below, so that they belong to the stored
            // language. The index is assigned directly because setLangIndex() would fetch the
            // voices and fill their model a second time.
            m_tts->setLocale(locale);
            m_langIndex = i;
        }
    }
    qDebug() << "语言列表:" << labels << "当前语言:" << language;
    setLangList(labels);
    pLangModel()->update(labels);

    const QStringList voices = m_tts->availableVoices();
    setVoiceList(voices);
    const int voiceAt = voices.indexOf(voice);
    // A stored voice that this engine does not list leaves the index as it was.
    if (voiceAt >= 0)
        setVoiceIndex(voiceAt);
    qDebug() << "语音库:" << voices << "当前语音:" << voice;
    pVoiceModel()->update(voices);
}

void Module5Vm::loadCounts()
{
    // A stored count at or below the grid's floor is ignored: the screen shows the default.
    const auto columns = [this](QLatin1String key, int floor) {
        return keys::itemColumns(keys::numberOr(read(key), keys::kItemColumnsDefault), floor);
    };
    setJsItemCount(columns(keys::kJsItemCount, keys::kJsItemColumnsFloor));
    setConsItemCount(columns(keys::kConsItemCount, keys::kConsItemColumnsFloor));
    setRoomItemCount(columns(keys::kRoomItemCount, keys::kRoomItemColumnsFloor));
    // Print counts are not grid columns, so no floor applies; the property's present value serves
    // as the fallback.
    setStopServerCount(keys::numberOr(read(keys::kStopServerPrintCount), m_stopServerCount));
    setLeaveRoomCount(keys::numberOr(read(keys::kLeaveRoomPrintCount), m_leaveRoomCount));
}

void Module5Vm::loadHandReader()
{
    const QStringList kinds{QStringLiteral("使用员工读卡器"), QStringLiteral("使用手牌读卡器")};
    setHandList(kinds);
    pHandModel()->update(kinds);
    // The row number is also the stored value: "1" is the hand card reader, and anything else
    // falls to row 0.
    setHandIndex(read(keys::kHandCardDevice) == kOne ? 1 : 0);
    setHandComIndex(m_comList.indexOf(read(keys::kHandCardCom)));
    setIsRfid8(keys::isSet(read(keys::kIsRfid8)));
}

void Module5Vm::loadUsbReader()
{
    setIsUsbKbd(keys::isWedgeReader(read(keys::kStaffDeviceType)));
    setUsbKbdBlock(keys::isBlockInputOn(read(keys::kStaffDeviceBlockInput)));
    setIsUsbKbdRfid8(keys::isSet(read(keys::kStaffDeviceRfid8)));
    // Runs whichever reader is chosen: this first scan is the baseline, without which keyboards
    // already connected would later pass for new ones.
    refreshUsbKbdDevices();
}

QString Module5Vm::storedUsbKey() const
{
    return read(keys::kStaffDeviceVidPid).trimmed();
}

// Finds a newly plugged keyboard by comparing this scan with the previous one. If a scan gives A
// and the next gives A and B, B becomes the new key; it stays so over later scans until it is
// unplugged or another device arrives.
void Module5Vm::refreshUsbKbdDevices()
{
    const QString saved = storedUsbKey();
    const QStringList entries = m_sources.keyboards ? m_sources.keyboards() : QStringList();

    QStringList current;
    for (const QString &entry : entries) {
        // The key is the text before the first tab. Entries that share a key but differ in path
        // make one row.
        const QString key = entry.section(QLatin1Char('\t'), 0, 0);
        if (!key.isEmpty() && !current.contains(key))
            current << key;
    }
    // There is nothing to compare with on the first scan, so every device would look new.
    if (!m_firstScan) {
        for (const QString &key : qAsConst(current)) {
            // When several keys are new in one scan, the last one in the list wins.
            if (!m_previousScan.contains(key))
                m_newUsbKey = key;
        }
    }
    m_firstScan = false;
    // A new reader that was pulled out again is forgotten, so the stored key is shown and saved
    // once more.
    if (!m_newUsbKey.isEmpty() && !current.contains(m_newUsbKey))
        m_newUsbKey.clear();
    m_previousScan = current;

    QStringList keyList = current;
    keyList.prepend(QStringLiteral(""));
    // Rebuilt only when the devices changed: the scan repeats while the page is open.
    if (keyList != m_usbKbdKeys) {
        // Keys and rows stay parallel, row i showing key i; only row 0 differs, with a label in
        // place of the empty key.
        m_usbKbdKeys = keyList;
        QStringList rows = current;
        rows.prepend(kNewDeviceRow);
        pUsbKbdModel()->update(rows);
    }

    // The search starts at 1 to pass over the empty key. With keys "", A, B a saved B gives 2,
    // while a saved reader that is not connected falls back to row 0.
    const int savedAt = saved.isEmpty() ? -1 : m_usbKbdKeys.indexOf(saved, 1);
    setUsbKbdIndex(savedAt > 0 ? savedAt : 0);
    // Shown as save() would store it: a newly plugged reader before the stored key.
    setUsbKbdDeviceName(m_newUsbKey.isEmpty() ? saved : m_newUsbKey);
}

void Module5Vm::setLangIndex(int index)
{
    if (index == m_langIndex)
        return;
    m_langIndex = index;
    emit langIndexChanged();
    // The new index is already kept and signalled here; without an engine or a matching locale
    // only the voices stay as they were.
    if (!m_tts || index < 0 || index >= m_locales.size())
        return;
    // m_locales and the language labels were filled in the same order, so one index serves both.
    m_tts->setLocale(m_locales.at(index));
    const QStringList voices = m_tts->availableVoices();
    // Replaced together with the model below, because save() takes the voice name from this list
    // by the selected row.
    m_voiceList = voices;
    emit voiceListChanged();
    pVoiceModel()->update(voices);
}

bool Module5Vm::save()
{
    // The USB reader's key is settled before anything is written, so a refusal leaves the store
    // as it was.
    QString usbKey;
    // A newly plugged reader takes precedence over the stored key. If the USB reader is not the
    // chosen type, the key is cleared in either case.
    if (!m_newUsbKey.isEmpty()) {
        usbKey = m_isUsbKbd ? m_newUsbKey : QStringLiteral("");
    } else {
        const QString stored = storedUsbKey();
        if (m_isUsbKbd && stored.isEmpty()) {
            m_myMessage->ShowError(QStringLiteral("未检测到USB键盘口读卡器设备，请先插入设备再保存"));
            return false;
        }
        usbKey = m_isUsbKbd ? stored : QStringLiteral("");
    }

    // A null text would be bound as SQL NULL, which the value column refuses: clear means "".
    const auto write = [this](QLatin1String key, const QString &value) {
        const QString text = value.isNull() ? QStringLiteral("") : value;
        // Without a store function the value goes to MainClass, the same object that read() uses.
        return m_sources.store ? m_sources.store(key, text) : m_mainClass->setSqlData(key, text);
    };
    const QStringList printers = pPrintModel()->getAll();
    // The second write is skipped if the first fails; a value written before the failure stays in
    // the store.
    if (!write(keys::kPrint, entryAt(printers, m_printIndex))
        || !write(keys::kPrintMode, QString::number(m_printModeIndex))) {
        m_myMessage->ShowError(QStringLiteral("保存打印机参数失败"));
        return false;
    }
    // With no port selected this stores an empty text, unlike the hand card and sensor ports
    // further down, which then keep their stored value.
    if (!write(keys::kStaffDeviceCom, entryAt(m_comList, m_comIndex))
        || !write(keys::kStaffDeviceType, m_isUsbKbd ? kOne : kZero)) {
        m_myMessage->ShowError(QStringLiteral("保存读卡器参数失败"));
        return false;
    }
    write(keys::kStaffDeviceVidPid, usbKey);

    write(keys::kStaffDeviceBlockInput, m_usbKbdBlock ? kOne : kZero);
    write(keys::kStaffDeviceRfid8, flag(m_isUsbKbdRfid8));
    write(keys::kIsSinglePrint, flag(m_isSinglePrint));
    write(keys::kIsOpenRoomPrint, flag(m_isOpenRoomPrint));
    write(keys::kIsNoMethod, flag(m_isNoMethod));
    write(keys::kIsSmallImgMode, flag(m_isSmallImgMode));
    write(keys::kIsZyNeedAuth, flag(m_isZyNeedAuth));
    write(keys::kIsCallNextNeedAuth, flag(m_isCallNextNeedAuth));
    write(keys::kIsCallMoreNeedAuth, flag(m_isCallMoreNeedAuth));
    if (inside(m_langList, m_langIndex))
        write(keys::kTtsLanguage, m_langList.at(m_langIndex));
    if (inside(m_voiceList, m_voiceIndex))
        write(keys::kTtsVoice, m_voiceList.at(m_voiceIndex));
    write(keys::kTtsSpeed, QString::number(m_speed));
    write(keys::kConsItemCount, QString::number(m_consItemCount));
    write(keys::kJsItemCount, QString::number(m_jsItemCount));
    write(keys::kRoomItemCount, QString::number(m_roomItemCount));
    write(keys::kStopServerPrintCount, QString::number(m_stopServerCount));
    write(keys::kLeaveRoomPrintCount, QString::number(m_leaveRoomCount));
    write(keys::kIsUseTts, flag(m_isUseTts));
    write(keys::kJsAssignType, QString::number(m_jsAssIndex));
    write(keys::kHandCardDevice, QString::number(m_handIndex));
    if (inside(m_comList, m_handComIndex))
        write(keys::kHandCardCom, m_comList.at(m_handComIndex));
    if (inside(m_comList, m_sensorIndex))
        write(keys::kSensorCom, m_comList.at(m_sensorIndex));
    // A negative count is not written, so the stored one stays.
    if (m_zyCount >= 0)
        write(keys::kZyCount, QString::number(m_zyCount));
    write(keys::kIsRfid8, flag(false));
    if (m_isRfid8)
        write(keys::kIsRfid8, kOne);
    // The readers speak their own default for a template without the card number.
    if (!m_zytts.contains(QLatin1String("%1")))
        m_zytts = QStringLiteral("");
    // An empty text stored here makes loadSpeech() keep the default template at the next load.
    write(keys::kZyTtsText, m_zytts);
    write(keys::kIsV5UpMoveNeedAuth, flag(m_isV5UpMoveNeedAuth));
    write(keys::kIsV5DownMoveNeedAuth, flag(m_isV5DownMoveNeedAuth));
    write(keys::kIsV5PassNeedAuth, flag(m_isV5PassNeedAuth));
    write(keys::kIsV5DelNeedAuth, flag(m_isV5DelNeedAuth));
    write(keys::kIsV5CallNeedAuth, flag(m_isV5CallNeedAuth));
    write(keys::kIsV5CallNextNeedAuth, flag(m_isV5CallNextNeedAuth));
    write(keys::kV5TtsText, m_v5tts);
    write(keys::kV5Count, QString::number(m_v5Count));
    write(keys::kIsCommonPlay, flag(m_isCommonPlay));
    write(keys::kZyPos, m_zyPos);
    write(keys::kJsPos, m_jsPos);

    m_myMessage->showOk(QStringLiteral("参数保存成功"));
    return true;
}
