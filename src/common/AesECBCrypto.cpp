#include "common/AesECBCrypto.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace {

struct CtxFree
{
    void operator()(EVP_CIPHER_CTX *ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CtxPtr = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

CtxPtr newContext()
{
    CtxPtr ctx(EVP_CIPHER_CTX_new());
    if (!ctx)
        throw std::runtime_error("Cipher context creation failed");
    return ctx;
}

const EVP_CIPHER *cipherFor(int keySize)
{
    switch (keySize) {
    case AesECBCrypto::Aes128:
        return EVP_aes_128_ecb();
    case AesECBCrypto::Aes192:
        return EVP_aes_192_ecb();
    case AesECBCrypto::Aes256:
        return EVP_aes_256_ecb();
    default:
        throw std::invalid_argument("Invalid key size");
    }
}

// The cipher reads exactly keySize bytes of the key.
void requireKeyLength(const QByteArray &key, int keySize)
{
    if (key.size() < keySize)
        throw std::invalid_argument("Key shorter than key size");
}

const unsigned char *bytes(const QByteArray &data)
{
    return reinterpret_cast<const unsigned char *>(data.constData());
}

unsigned char *bytes(QByteArray &data)
{
    return reinterpret_cast<unsigned char *>(data.data());
}

} // namespace

QString AesECBCrypto::encrypt(const QString &text, const QString &key, KeySize keySize)
{
    CtxPtr ctx = newContext();
    const QByteArray plain = text.toUtf8();
    const QByteArray keyBytes = key.toUtf8();
    const EVP_CIPHER *cipher = cipherFor(keySize);
    requireKeyLength(keyBytes, keySize);

    if (EVP_EncryptInit_ex(ctx.get(), cipher, nullptr, bytes(keyBytes), nullptr) != 1)
        throw std::runtime_error("Encryption initialization failed");

    QByteArray out(plain.size() + EVP_CIPHER_block_size(cipher), Qt::Uninitialized);
    int len = 0;
    if (EVP_EncryptUpdate(ctx.get(), bytes(out), &len, bytes(plain), plain.size()) != 1)
        throw std::runtime_error("Encryption update failed");
    int total = len;
    if (EVP_EncryptFinal_ex(ctx.get(), bytes(out) + total, &len) != 1)
        throw std::runtime_error("Encryption finalization failed");
    total += len;
    out.truncate(total);
    return QString::fromLatin1(out.toHex());
}

QByteArray AesECBCrypto::decrypt(const QByteArray &cipherText, const QByteArray &key, KeySize keySize)
{
    CtxPtr ctx = newContext();
    const EVP_CIPHER *cipher = cipherFor(keySize);
    requireKeyLength(key, keySize);

    if (EVP_DecryptInit_ex(ctx.get(), cipher, nullptr, bytes(key), nullptr) != 1)
        throw std::runtime_error("Decryption initialization failed");
    EVP_CIPHER_CTX_set_padding(ctx.get(), 1);

    QByteArray out(cipherText.size() + EVP_CIPHER_block_size(cipher), Qt::Uninitialized);
    int len = 0;
    if (EVP_DecryptUpdate(ctx.get(), bytes(out), &len, bytes(cipherText), cipherText.size()) != 1) {
        ERR_print_errors_fp(stderr);
        throw std::runtime_error("Decryption update failed");
    }
    int total = len;
    if (EVP_DecryptFinal_ex(ctx.get(), bytes(out) + total, &len) != 1) {
        ERR_print_errors_fp(stderr);
        throw std::runtime_error("Decryption finalization failed: Invalid padding?");
    }
    total += len;
    out.truncate(total);
    return out;
}

QByteArray AesECBCrypto::generateRandomKey(KeySize keySize)
{
    QByteArray key(static_cast<int>(keySize), Qt::Uninitialized);
    if (RAND_bytes(bytes(key), key.size()) != 1)
        throw std::runtime_error("Failed to generate random key");
    return key;
}
