#pragma once

#include <QString>

// The terminal's server settings ("service_ip", "service_port", "appid", the device number,
// "deviceKey", ...). On Windows they live in the registry key HKEY_CURRENT_USER\ORVANE_PAD;
// elsewhere in an INI file readable by its owner only, at
//   $ORVANE_SERVER_SETTINGS, when that is set, or
//   <per-user config dir>/Orvane_Pad/server-settings.ini.
// Values are never logged: "deviceKey" signs every request.
class ServerSettings
{
public:
    static constexpr const char *kRegistryKey = "HKEY_CURRENT_USER\\ORVANE_PAD";
    static constexpr const char *kPathVariable = "ORVANE_SERVER_SETTINGS";

    // Where the settings live: the registry key on Windows, the INI file path elsewhere.
    static QString location();

    // One value as text; empty text when the value is absent or empty.
    static QString value(const QString &name);
    // As value(), but `fallback` when the value is absent or empty.
    static QString value(const QString &name, const QString &fallback);

    // Stores one text value. False (with a warning naming only the key) when it could not be
    // written.
    static bool setValue(const QString &name, const QString &value);
};
