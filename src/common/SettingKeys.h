#pragma once

#include <QLatin1String>
#include <QString>

// The terminal's local settings: every key of the table sys_config, and how a reader takes its
// value. Only the settings screen writes them. A missing key reads as "" (orv::getSqlData), so an
// absent key and a key stored empty behave alike. Keys read at start-up (controller, readers,
// printer, scale, speech) take effect at the next start; the screens read theirs when they open.
namespace orv::keys {

namespace detail {
template<int N>
constexpr QLatin1String name(const char (&text)[N])
{
    return QLatin1String(text, N - 1);
}
}   // namespace detail

// -- receipt printer: printer name ("" none); "print_mode" "1" the TM42 layout, else TM48; flags;
// copy counts that count above 0
inline constexpr QLatin1String kPrint = detail::name("print");
inline constexpr QLatin1String kPrintMode = detail::name("print_mode");
inline constexpr QLatin1String kIsSinglePrint = detail::name("is_single_print");
inline constexpr QLatin1String kIsOpenRoomPrint = detail::name("is_open_room_print");
inline constexpr QLatin1String kStopServerPrintCount = detail::name("stop_server_print_count");
inline constexpr QLatin1String kLeaveRoomPrintCount = detail::name("leave_room_print_count");

// -- staff-card reader: kind (isWedgeReader), serial port "COM1".."COM8", the wedge reader's
// device key (trimmed when read), input blocking (isBlockInputOn), eight-hex-digit numbers (flag)
inline constexpr QLatin1String kStaffDeviceType = detail::name("staff_device_type");
inline constexpr QLatin1String kStaffDeviceCom = detail::name("staff_device_com");
inline constexpr QLatin1String kStaffDeviceVidPid = detail::name("staff_device_vidpid");
inline constexpr QLatin1String kStaffDeviceBlockInput = detail::name("staff_device_block_input");
inline constexpr QLatin1String kStaffDeviceRfid8 = detail::name("staff_device_rfid8");

// -- hand-card reader ("1" starts it; the port is written by the settings screen and read by
// nothing; eight-hex-digit numbers: flag) and the scale's port ("" is handed to the scale as is)
inline constexpr QLatin1String kHandCardDevice = detail::name("hand_card_device");
inline constexpr QLatin1String kHandCardCom = detail::name("hand_card_com");
inline constexpr QLatin1String kIsRfid8 = detail::name("is_rfid_8");
inline constexpr QLatin1String kSensorCom = detail::name("sensor_com");

// -- speech: flag, language label "%1 (%2)" of native names, voice name, rate (may be negative)
inline constexpr QLatin1String kIsUseTts = detail::name("is_use_tts");
inline constexpr QLatin1String kTtsLanguage = detail::name("tts_language");
inline constexpr QLatin1String kTtsVoice = detail::name("tts_voice");
inline constexpr QLatin1String kTtsSpeed = detail::name("tts_speed");

// -- pushed calls: bath-assistance text ("%1" the hand card) and repetitions (absent:
// kZyCountDefault), the other queue's text ("[box]" "[room]" "[name]") and repetitions (absent: 0,
// not spoken), who speaks them (flag: "1" the controller, anything else the open queue screen; the
// settings screen shows it as the readers take it) and the two station numbers ("" clears one)
inline constexpr QLatin1String kZyTtsText = detail::name("zy_tts_text");
inline constexpr QLatin1String kZyCount = detail::name("zy_count");
inline constexpr QLatin1String kV5TtsText = detail::name("v5_tts_text");
inline constexpr QLatin1String kV5Count = detail::name("v5_count");
inline constexpr QLatin1String kIsCommonPlay = detail::name("is_common_play");
inline constexpr QLatin1String kZyPos = detail::name("zy_pos");
inline constexpr QLatin1String kJsPos = detail::name("js_pos");

// -- consumption entry (flags)
inline constexpr QLatin1String kIsNoMethod = detail::name("is_no_method");
inline constexpr QLatin1String kIsSmallImgMode = detail::name("is_small_img_mode");

// -- supervisor authorisation on the queue screens (flags)
inline constexpr QLatin1String kIsZyNeedAuth = detail::name("is_zy_need_auth");
inline constexpr QLatin1String kIsCallNextNeedAuth = detail::name("is_call_next_need_auth");
inline constexpr QLatin1String kIsCallMoreNeedAuth = detail::name("is_call_more_need_auth");
inline constexpr QLatin1String kIsV5UpMoveNeedAuth = detail::name("is_v5_up_move_need_auth");
inline constexpr QLatin1String kIsV5DownMoveNeedAuth = detail::name("is_v5_down_move_need_auth");
inline constexpr QLatin1String kIsV5PassNeedAuth = detail::name("is_v5_pass_need_auth");
inline constexpr QLatin1String kIsV5DelNeedAuth = detail::name("is_v5_del_need_auth");
inline constexpr QLatin1String kIsV5CallNeedAuth = detail::name("is_v5_call_need_auth");
inline constexpr QLatin1String kIsV5CallNextNeedAuth = detail::name("is_v5_call_next_need_auth");

// -- start-clock type 0..3 (negative ignored, absent 0) and grid columns (itemColumns)
inline constexpr QLatin1String kJsAssignType = detail::name("js_assign_type");
inline constexpr QLatin1String kJsItemCount = detail::name("js_item_count");
inline constexpr QLatin1String kConsItemCount = detail::name("cons_item_count");
inline constexpr QLatin1String kRoomItemCount = detail::name("room_item_count");

// What an absent key stands for, where that is not "", 0 or off.
inline constexpr int kZyCountDefault = 2;
inline constexpr int kItemColumnsDefault = 8;
// The settings screen's floors: a stored count at or below one is shown as the default.
inline constexpr int kJsItemColumnsFloor = 4;
inline constexpr int kConsItemColumnsFloor = 4;
inline constexpr int kRoomItemColumnsFloor = 7;

// Spoken for a bath-assistance call while "zy_tts_text" holds no "%1" (absent included).
inline QString zyTtsTextFallback()
{
    return QStringLiteral("请%1号贵宾前往助浴区");
}

// -- reading rules, on the stored text

// Flags: set exactly when "1"; absent, "" and "0" are clear.
inline bool isSet(const QString &stored)
{
    return stored == QLatin1String("1");
}

// "staff_device_block_input": on unless "0", so absent and "" are on.
inline bool isBlockInputOn(const QString &stored)
{
    return stored != QLatin1String("0");
}

// "staff_device_type": "1" the USB keyboard-wedge reader, anything else the serial reader.
inline bool isWedgeReader(const QString &stored)
{
    return stored == QLatin1String("1");
}

// Numbers are base-10 texts; text that is not a number reads as 0.
inline int toNumber(const QString &stored)
{
    return stored.toInt(nullptr, 10);
}

// A number whose absence keeps `absent` ("zy_count", the column counts).
inline int numberOr(const QString &stored, int absent)
{
    return stored.isEmpty() ? absent : toNumber(stored);
}

// Grid columns: a count is used only above the grid's floor, otherwise the default 8.
constexpr int itemColumns(int count, int floor)
{
    return count > floor ? count : kItemColumnsDefault;
}

}   // namespace orv::keys
