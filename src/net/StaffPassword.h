#pragma once

#include <QString>

// Staff passwords travel as "passwd": AES-256-ECB with PKCS#7 padding under the ASCII bytes of
// the staff-password key, as lower-case hexadecimal text; the server deciphers them with the
// same key. The key is the server setting "pwd_key" (kDefaultKey when it is absent or empty),
// read at every call so a changed setting takes effect without a restart. Every place that
// sends a staff password enciphers it here. Neither the key nor a password is ever logged.
namespace StaffPassword {

constexpr const char *kSettingName = "pwd_key";
constexpr const char *kDefaultKey = "7d2f9c4e1a6b0385f7e2c9d4a1b6e053";

// The key in use: the setting, or kDefaultKey.
QString key();

// The enciphered form of `plain`. A key setting that is not usable for AES-256 (shorter than
// 32 bytes) gives an empty text and a warning that names only the setting.
QString encipher(const QString &plain);

}   // namespace StaffPassword
