#pragma once

#include <QByteArray>
#include <QString>

// AES in ECB mode with PKCS#7 padding over OpenSSL's EVP interface, as the cloud service
// expects staff passwords. Errors are thrown: std::invalid_argument for a bad key size or a
// key shorter than it, std::runtime_error for everything else.
class AesECBCrypto
{
public:
    enum KeySize { Aes128 = 16, Aes192 = 24, Aes256 = 32 };

    // The UTF-8 bytes of text, enciphered under the first keySize UTF-8 bytes of key, as
    // lower-case hexadecimal text.
    static QString encrypt(const QString &text, const QString &key, KeySize keySize);
    // Raw cipher bytes in, raw plain bytes out (padding removed).
    static QByteArray decrypt(const QByteArray &cipher, const QByteArray &key, KeySize keySize);
    static QByteArray generateRandomKey(KeySize keySize);
};
