// The keyboard-wedge reader on Windows: Raw Input inside a native event filter.
#include "devices/RawHidDevice.h"

#include "common/MyMessage.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>
#include <QtDebug>

#include <windows.h>

#include <vector>

namespace {

// Asks twice: first for the length in characters, then for the name itself. The extra zeroed
// element keeps the text terminated. The result is empty when either call fails.
QString rawDevicePath(HANDLE device)
{
    UINT size = 0;
    if (GetRawInputDeviceInfoW(device, RIDI_DEVICENAME, nullptr, &size) != 0 || size == 0)
        return QString();
    std::vector<wchar_t> name(size + 1, 0);
    if (GetRawInputDeviceInfoW(device, RIDI_DEVICENAME, name.data(), &size) == UINT(-1))
        return QString();
    return QString::fromWCharArray(name.data());
}

// Serves both to register and to unregister: cleanUp() passes RIDEV_REMOVE, for which Windows
// requires a null target window.
bool registerKeyboards(HWND target, DWORD flags)
{
    RAWINPUTDEVICE rid;
    rid.usUsagePage = 1;
    rid.usUsage = 6;
    rid.dwFlags = flags;
    rid.hwndTarget = target;
    return RegisterRawInputDevices(&rid, 1, sizeof(rid)) == TRUE;
}

} // namespace

RawHidDevice::RawHidDevice(QObject *parent)
    : StaffDevice(parent)
    , m_core(&RawHidDevice::translateKey, [this](const QString &card) { emit sendData(card); })
{
}

RawHidDevice::~RawHidDevice()
{
    cleanUp();
}

// Translates with a made-up keyboard state in which at most Shift is down (high bit 0x80), so
// Ctrl, Alt or Caps Lock on the real keyboard cannot change the card's text.
QString RawHidDevice::translateKey(quint32 vkey, quint32 scanCode, bool shift)
{
    BYTE state[256] = {};
    if (shift)
        state[VK_SHIFT] = 0x80;
    wchar_t out[8] = {};
    const int n = ToUnicode(vkey, scanCode, state, out, 8, 0);
    // Zero means the key has no text and a negative value means a dead key; both give an empty
    // string.
    if (n < 1)
        return QString();
    return QString::fromWCharArray(out, n);
}

QStringList RawHidDevice::enumKeyboardDevices()
{
    QStringList entries;
    UINT count = 0;
    if (GetRawInputDeviceList(nullptr, &count, sizeof(RAWINPUTDEVICELIST)) != 0 || count == 0)
        return entries;
    std::vector<RAWINPUTDEVICELIST> list(count);
    const UINT got = GetRawInputDeviceList(list.data(), &count, sizeof(RAWINPUTDEVICELIST));
    if (got == UINT(-1))
        return entries;
    // Runs to the number the second call stored, not to count, since keyboards may have been
    // unplugged between the two calls.
    for (UINT i = 0; i < got; ++i) {
        if (list[i].dwType != RIM_TYPEKEYBOARD)
            continue;
        const QString path = rawDevicePath(list[i].hDevice);
        entries.append(QStringLiteral("%1\t%2").arg(WedgeCore::vidPidOf(path), path));
    }
    return entries;
}

void RawHidDevice::startDevice()
{
    if (m_registered)
        return;
    const QWindowList windows = QGuiApplication::topLevelWindows();
    if (windows.isEmpty()) {
        // Raw Input needs a window to deliver to, so the start is tried again every second until a
        // top-level window exists. The timer is tied to this object and dies with it.
        QTimer::singleShot(1000, this, &RawHidDevice::startDevice);
        return;
    }
    if (!readSettings())
        return;
    m_core.chooseTarget(enumKeyboardDevices());

    HWND window = reinterpret_cast<HWND>(windows.first()->winId());
    // RIDEV_INPUTSINK delivers the keys even when the window is not in the foreground;
    // RIDEV_DEVNOTIFY brings the WM_INPUT_DEVICE_CHANGE messages that nativeEventFilter() handles.
    if (!registerKeyboards(window, RIDEV_INPUTSINK | RIDEV_DEVNOTIFY)) {
        MyMessage::getInstance()->showError(QStringLiteral("注册原始输入失败，键盘口读卡器不可用"));
        return;
    }
    m_window = window;
    m_registered = true;
    m_core.startClock();
    // Installed only after registration succeeded, so a failed start leaves no filter behind and
    // can be repeated.
    QCoreApplication::instance()->installNativeEventFilter(this);
    if (m_core.isBound())
        qInfo().noquote() << "键盘口读卡器已启用, 目标设备:" << m_core.targetId();
    else
        MyMessage::getInstance()->showError(
            QStringLiteral("未找到键盘口读卡器，请在系统设置中配置设备VID/PID"));
}

// Sees the reader's keys in two forms: WM_INPUT, which names the device and feeds the core, and
// ordinary key messages, which may be swallowed. Only swallowed messages return true; WM_INPUT
// goes on to its default handling.
bool RawHidDevice::nativeEventFilter(const QByteArray &eventType, void *message, long *result)
{
    if (message == nullptr || eventType != "windows_generic_MSG")
        return false;
    MSG *msg = static_cast<MSG *>(message);
    if (trySwallowKeyMsg(msg)) {
        if (result)
            *result = 0;
        return true;
    }
    if (msg->message == WM_INPUT)
        handleRawInput(reinterpret_cast<void *>(msg->lParam));
    else if (msg->message == WM_INPUT_DEVICE_CHANGE)
        handleDeviceChange(msg->wParam, reinterpret_cast<void *>(msg->lParam));
    return false;
}

bool RawHidDevice::trySwallowKeyMsg(void *message)
{
    const MSG *msg = static_cast<const MSG *>(message);
    switch (msg->message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        return m_core.trySwallowKeyMessage(static_cast<quint32>(msg->wParam));
    // A character message carries a character in wParam, not a virtual key, so the core is asked
    // without one.
    case WM_CHAR:
    case WM_DEADCHAR:
    case WM_SYSCHAR:
    case WM_SYSDEADCHAR:
        return m_core.trySwallowCharMessage();
    default:
        return false;
    }
}

void RawHidDevice::handleRawInput(void *handle)
{
    HRAWINPUT input = static_cast<HRAWINPUT>(handle);
    UINT size = 0;
    if (GetRawInputData(input, RID_INPUT, nullptr, &size, sizeof(RAWINPUTHEADER)) != 0 || size == 0)
        return;
    std::vector<BYTE> buffer(size);
    // On success the call returns the bytes copied; a failure returns UINT(-1), which differs from
    // size as well.
    if (GetRawInputData(input, RID_INPUT, buffer.data(), &size, sizeof(RAWINPUTHEADER)) != size)
        return;
    const RAWINPUT *raw = reinterpret_cast<const RAWINPUT *>(buffer.data());
    if (raw->header.dwType != RIM_TYPEKEYBOARD)
        return;
    // Here the reader is told apart from other keyboards: keys from a device that is not the
    // target go no further and stay untouched.
    if (!m_core.isTarget(rawDevicePath(raw->header.hDevice)))
        return;
    // WM_KEYDOWN does not say which device it came from, so the key is noted here, where the
    // device is known, for trySwallowKeyMsg() to match by virtual key.
    if (m_core.isSwallowing())
        m_core.swallowKey(raw->data.keyboard.VKey);
    WedgeCore::RawKey key;
    key.makeCode = raw->data.keyboard.MakeCode;
    key.flags = raw->data.keyboard.Flags;
    key.vkey = raw->data.keyboard.VKey;
    m_core.handleKey(key);
}

void RawHidDevice::handleDeviceChange(unsigned long long changeType, void *device)
{
    const QString path = rawDevicePath(static_cast<HANDLE>(device));
    if (changeType == GIDC_ARRIVAL)
        m_core.handleDeviceChange(true, path);
    else if (changeType == GIDC_REMOVAL)
        m_core.handleDeviceChange(false, path);
}

void RawHidDevice::cleanUp()
{
    // The application object may already be gone when this runs from the destructor. Removing a
    // filter that was never installed does nothing.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
    if (m_registered) {
        registerKeyboards(nullptr, RIDEV_REMOVE);
        m_registered = false;
    }
    m_window = nullptr;
    m_core.cleanUp();
}
