/*
 * Reads the key from the server settings at each call and enciphers a password with it, turning a
 * std::exception from the cipher into a warning and an empty text.
 */
#include "net/StaffPassword.h"

#include "common/AesECBCrypto.h"
#include "net/ServerSettings.h"

#include <QDebug>

#include <stdexcept>

namespace StaffPassword {

QString key()
{
    return ServerSettings::value(QString::fromLatin1(kSettingName), QString::fromLatin1(kDefaultKey));
}

QString encipher(const QString &plain)
{
    try {
        return AesECBCrypto::encrypt(plain, key(), AesECBCrypto::Aes256);
    } catch (const std::exception &) {
        qWarning() << "StaffPassword: the server setting" << kSettingName << "is not a usable AES-256 key";
        return QString();
    }
}

}   // namespace StaffPassword
