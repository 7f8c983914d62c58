#pragma once

#include "app/SpeechEngine.h"
#include "modules/module5/StringModel.h"
#include "serializer/OrvProperty.h"

#include <QLocale>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

class GlobalConfig;
class MainClass;
class MyMessage;
class QTimer;

// Where the settings screen's choices come from. system() gives the machine's own; tests hand
// in scripted ones.
struct Module5Sources
{
    std::function<QStringList()> printers;      // installed printer names, in the system's order
    std::function<QStringList()> keyboards;     // "<device key>\t<device path>" per keyboard device
    std::function<QStringList()> serialPorts;   // serial ports beyond "COM1" … "COM8" (not on Windows)
    SpeechEngineSource speech;                 // a fresh engine; null when none is available
    // Writes one setting; false when the store could not take it (the local store by default).
    std::function<bool(const QString &key, const QString &value)> store;

    static Module5Sources system();
};

// The terminal settings screen: loads the local settings when built, keeps the selection lists,
// watches for a newly plugged USB keyboard reader while that reader is chosen, and writes every
// setting back on save(). GUI thread only.
class Module5Vm : public QObject
{
    Q_OBJECT
    ORV_PROPERTY_INIT(int, printIndex, setPrintIndex, -1)
    ORV_PROPERTY(int, printModeIndex, setPrintModeIndex)
    ORV_MODEL(StringModel, pPrintModel)
    ORV_MODEL(StringModel, pPrintModeModel)
    ORV_PROPERTY(QStringList, comList, setComList)
    ORV_MODEL(StringModel, pComModel)
    ORV_PROPERTY_INIT(int, comIndex, setComIndex, -1)
    ORV_PROPERTY(bool, isUsbKbd, setIsUsbKbd)
    ORV_PROPERTY_INIT(bool, usbKbdBlock, setUsbKbdBlock, true)
    ORV_PROPERTY(bool, isUsbKbdRfid8, setIsUsbKbdRfid8)
    ORV_PROPERTY(int, usbKbdIndex, setUsbKbdIndex)
    ORV_PROPERTY(QString, usbKbdDeviceName, setUsbKbdDeviceName)
    ORV_MODEL(StringModel, pUsbKbdModel)
    ORV_PROPERTY(QStringList, handList, setHandList)
    ORV_MODEL(StringModel, pHandModel)
    ORV_PROPERTY(int, handIndex, setHandIndex)
    ORV_PROPERTY_INIT(int, handComIndex, setHandComIndex, -1)
    ORV_PROPERTY(bool, isRfid8, setIsRfid8)
    ORV_PROPERTY(bool, isVisRfid8, setIsVisRfid8)
    ORV_PROPERTY(QString, handCom, setHandCom)
    ORV_PROPERTY_INIT(int, sensorIndex, setSensorIndex, -1)
    ORV_PROPERTY(bool, isSinglePrint, setIsSinglePrint)
    ORV_PROPERTY(bool, isOpenRoomPrint, setIsOpenRoomPrint)
    ORV_PROPERTY(int, stopServerCount, setStopServerCount)
    ORV_PROPERTY(int, leaveRoomCount, setLeaveRoomCount)
    ORV_PROPERTY(bool, isNoMethod, setIsNoMethod)
    ORV_PROPERTY(bool, isSmallImgMode, setIsSmallImgMode)
    ORV_PROPERTY(bool, isZyNeedAuth, setIsZyNeedAuth)
    ORV_PROPERTY(bool, isCallNextNeedAuth, setIsCallNextNeedAuth)
    ORV_PROPERTY(bool, isCallMoreNeedAuth, setIsCallMoreNeedAuth)
    ORV_PROPERTY(int, jsAssIndex, setJsAssIndex)
    ORV_PROPERTY(QStringList, jsAssTypeList, setJsAssTypeList)
    ORV_PROPERTY(QString, jsAssType, setJsAssType)
    ORV_PROPERTY_INIT(int, jsItemCount, setJsItemCount, 8)
    ORV_PROPERTY_INIT(int, consItemCount, setConsItemCount, 8)
    ORV_PROPERTY_INIT(int, roomItemCount, setRoomItemCount, 8)
    ORV_PROPERTY(bool, isUseTts, setIsUseTts)
    ORV_PROPERTY(int, speed, setSpeed)
    ORV_PROPERTY(QStringList, langList, setLangList)
    Q_PROPERTY(int langIndex READ langIndex WRITE setLangIndex NOTIFY langIndexChanged FINAL)
    ORV_MODEL(StringModel, pLangModel)
    ORV_PROPERTY(QStringList, voiceList, setVoiceList)
    ORV_PROPERTY(int, voiceIndex, setVoiceIndex)
    ORV_MODEL(StringModel, pVoiceModel)
    ORV_PROPERTY_INIT(int, zyCount, setZyCount, 2)
    ORV_PROPERTY_INIT(QString, zytts, setZytts, QStringLiteral("请%1号贵宾前往助浴区"))
    ORV_PROPERTY(bool, isV5UpMoveNeedAuth, setIsV5UpMoveNeedAuth)
    ORV_PROPERTY(bool, isV5DownMoveNeedAuth, setIsV5DownMoveNeedAuth)
    ORV_PROPERTY(bool, isV5PassNeedAuth, setIsV5PassNeedAuth)
    ORV_PROPERTY(bool, isV5DelNeedAuth, setIsV5DelNeedAuth)
    ORV_PROPERTY(bool, isV5CallNeedAuth, setIsV5CallNeedAuth)
    ORV_PROPERTY(bool, isV5CallNextNeedAuth, setIsV5CallNextNeedAuth)
    ORV_PROPERTY_INIT(QString, v5tts, setV5tts, QStringLiteral("请[box]号贵宾前往助浴区, 位置[room], 项目[name]"))
    ORV_PROPERTY_INIT(int, v5Count, setV5Count, 2)
    ORV_PROPERTY(bool, isCommonPlay, setIsCommonPlay)
    ORV_PROPERTY(QString, zyPos, setZyPos)
    ORV_PROPERTY(QString, jsPos, setJsPos)

public:
    static constexpr int kScanInterval = 1500;

    // With the sources set by setDefaultSources (the system's unless a test replaced them).
    Q_INVOKABLE explicit Module5Vm(QObject *parent = nullptr);
    explicit Module5Vm(Module5Sources sources, QObject *parent = nullptr);

    // The sources of view models that QML builds; an empty member keeps the system's.
    static void setDefaultSources(Module5Sources sources);

    Q_INVOKABLE bool save();
    Q_INVOKABLE void refreshUsbKbdDevices();

    int langIndex() const { return m_langIndex; }
    void setLangIndex(int index);

    // The repeating USB scan (tests shorten it and count its ticks).
    QTimer *scanTimer() const { return m_scanTimer; }
    // The device keys behind the rows of pUsbKbdModel ("" first).
    QStringList usbKbdKeys() const { return m_usbKbdKeys; }

signals:
    void langIndexChanged();

private:
    void loadPrinters();
    void loadPorts();
    void loadSingleValues();
    void loadSpeech();
    void loadCounts();
    void loadHandReader();
    void loadUsbReader();
    QString read(QLatin1String key) const;
    // The stored key of the USB reader, trimmed.
    QString storedUsbKey() const;

    MainClass *m_mainClass = nullptr;
    MyMessage *m_myMessage = nullptr;
    GlobalConfig *m_globalConfig = nullptr;
    Module5Sources m_sources;

    int m_langIndex = -1;
    std::unique_ptr<SpeechEngine> m_tts;
    QVector<QLocale> m_locales;

    QStringList m_usbKbdKeys;      // "" followed by the keys of the last scan
    QStringList m_previousScan;
    QString m_newUsbKey;           // a reader plugged in since an earlier scan
    bool m_firstScan = true;
    QTimer *m_scanTimer = nullptr;
};
