/*
 * Enciphers text to hexadecimal and deciphers raw bytes through libcrypto functions called by
 * pointer. Each public method reaches them through crypto(), whose first call loads the library
 * and fills one shared table. Encrypting and decrypting run the same path: a context, the cipher
 * for the key size, the key length check, then init, update and final, with the two output lengths
 * added up. A failing step throws, and the context is freed on the way out.
 */
#include "common/AesECBCrypto.h"

#include "common/CLibrary.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace {

// libcrypto's functions, the library loaded when a text is first enciphered (start-up does
// without it).
struct Crypto
{
    decltype(&EVP_CIPHER_CTX_new) ctxNew = nullptr;
    decltype(&EVP_CIPHER_CTX_free) ctxFree = nullptr;
    decltype(&EVP_CIPHER_CTX_set_padding) setPadding = nullptr;
    decltype(&EVP_CIPHER_get_block_size) blockSize = nullptr;
    decltype(&EVP_aes_128_ecb) aes128 = nullptr;
    decltype(&EVP_aes_192_ecb) aes192 = nullptr;
    decltype(&EVP_aes_256_ecb) aes256 = nullptr;
    decltype(&EVP_EncryptInit_ex) encryptInit = nullptr;
    decltype(&EVP_EncryptUpdate) encryptUpdate = nullptr;
    decltype(&EVP_EncryptFinal_ex) encryptFinal = nullptr;
    decltype(&EVP_DecryptInit_ex) decryptInit = nullptr;
    decltype(&EVP_DecryptUpdate) decryptUpdate = nullptr;
    decltype(&EVP_DecryptFinal_ex) decryptFinal = nullptr;
    decltype(&ERR_print_errors_fp) printErrors = nullptr;
    decltype(&RAND_bytes) randomBytes = nullptr;
};

const Crypto &crypto()
{
    // Built once, on the first call, and a failed load is kept as null too: later calls then throw
    // without trying the library again.
    static const auto table = orv::CLibrary::load<Crypto>({"crypto", 3, "libcrypto-3-x64"}, [](orv::CLibrary &lib, Crypto &c) {
        // The compiler does not check a name against its pointer: a wrong but existing name would
        // resolve and then be called with another function's signature.
        lib.resolve(c.ctxNew, "EVP_CIPHER_CTX_new");
        lib.resolve(c.ctxFree, "EVP_CIPHER_CTX_free");
        lib.resolve(c.setPadding, "EVP_CIPHER_CTX_set_padding");
        // OpenSSL 3 exports this name where 1.1 had EVP_CIPHER_block_size, so the table depends on
        // the version asked for above.
        lib.resolve(c.blockSize, "EVP_CIPHER_get_block_size");
        lib.resolve(c.aes128, "EVP_aes_128_ecb");
        lib.resolve(c.aes192, "EVP_aes_192_ecb");
        lib.resolve(c.aes256, "EVP_aes_256_ecb");
        lib.resolve(c.encryptInit, "EVP_EncryptInit_ex");
        lib.resolve(c.encryptUpdate, "EVP_EncryptUpdate");
        lib.resolve(c.encryptFinal, "EVP_EncryptFinal_ex");
        lib.resolve(c.decryptInit, "EVP_DecryptInit_ex");
        lib.resolve(c.decryptUpdate, "EVP_DecryptUpdate");
        lib.resolve(c.decryptFinal, "EVP_DecryptFinal_ex");
        lib.resolve(c.printErrors, "ERR_print_errors_fp");
        lib.resolve(c.randomBytes, "RAND_bytes");
    });
    if (!table)
        throw std::runtime_error("libcrypto could not be loaded");
    return *table;
}

struct CtxFree
{
    // Runs during stack unwinding as well; crypto() does not throw here, since a context exists
    // only after the table was loaded.
    void operator()(EVP_CIPHER_CTX *ctx) const { crypto().ctxFree(ctx); }
};
using CtxPtr = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

CtxPtr newContext()
{
    CtxPtr ctx(crypto().ctxNew());
    if (!ctx)
        throw std::runtime_error("Cipher context creation failed");
    return ctx;
}

const EVP_CIPHER *cipherFor(int keySize)
{
    switch (keySize) {
    case AesECBCrypto::Aes128:
        return crypto().aes128();
    case AesECBCrypto::Aes192:
        return crypto().aes192();
    case AesECBCrypto::Aes256:
        return crypto().aes256();
    // Takes an int, so a value cast to KeySize from outside the enum ends here.
    default:
        throw std::invalid_argument("Invalid key size");
    }
}

// The cipher reads exactly keySize bytes of the key.
void requireKeyLength(const QByteArray &key, int keySize)
{
    // A longer key passes and its tail is unused: 20 bytes under Aes128 count as their first 16.
    if (key.size() < keySize)
        throw std::invalid_argument("Key shorter than key size");
}

const unsigned char *bytes(const QByteArray &data)
{
    return reinterpret_cast<const unsigned char *>(data.constData());
}

// data() detaches a shared array, so what OpenSSL writes does not show in other copies.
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

    if (crypto().encryptInit(ctx.get(), cipher, nullptr, bytes(keyBytes), nullptr) != 1)
        throw std::runtime_error("Encryption initialization failed");

    // Padding adds 1 to 16 bytes, so one extra block is room enough. 20 plain bytes get 36: update
    // writes 16, final 16 more, and the cut leaves 32, or 64 hex digits. Empty text still gives
    // one block.
    QByteArray out(plain.size() + crypto().blockSize(cipher), Qt::Uninitialized);
    int len = 0;
    if (crypto().encryptUpdate(ctx.get(), bytes(out), &len, bytes(plain), plain.size()) != 1)
        throw std::runtime_error("Encryption update failed");
    int total = len;
    if (crypto().encryptFinal(ctx.get(), bytes(out) + total, &len) != 1)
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

    if (crypto().decryptInit(ctx.get(), cipher, nullptr, bytes(key), nullptr) != 1)
        throw std::runtime_error("Decryption initialization failed");
    crypto().setPadding(ctx.get(), 1);

    QByteArray out(cipherText.size() + crypto().blockSize(cipher), Qt::Uninitialized);
    int len = 0;
    if (crypto().decryptUpdate(ctx.get(), bytes(out), &len, bytes(cipherText), cipherText.size()) != 1) {
        crypto().printErrors(stderr);
        throw std::runtime_error("Decryption update failed");
    }
    int total = len;
    // Update holds back the last block, and final checks and strips its padding. A length that is
    // no multiple of 16, empty input included, fails here, as a wrong key nearly always does.
    if (crypto().decryptFinal(ctx.get(), bytes(out) + total, &len) != 1) {
        crypto().printErrors(stderr);
        throw std::runtime_error("Decryption finalization failed: Invalid padding?");
    }
    total += len;
    out.truncate(total);
    return out;
}

QByteArray AesECBCrypto::generateRandomKey(KeySize keySize)
{
    // Raw bytes, as decrypt takes its key, not text.
    QByteArray key(static_cast<int>(keySize), Qt::Uninitialized);
    if (crypto().randomBytes(bytes(key), key.size()) != 1)
        throw std::runtime_error("Failed to generate random key");
    return key;
}
