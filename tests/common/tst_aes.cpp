/*
 * Checks AES-ECB encryption and decryption against published vectors, then the rules around them:
 * output length, padding, key length, exceptions and random keys. Text goes in as a QString and
 * comes out as hex, while decryption takes raw bytes, so the tests convert with fromHex between
 * the two. The table-driven tests run once per row of their _data partner. No state is shared
 * between tests, so each can run alone.
 */
#include <QtTest>

#include <stdexcept>

#include "common/AesECBCrypto.h"

namespace {
QString zeros(int n)
{
    // The explicit count keeps the NUL characters as content; built from a C string, the text
    // would end at the first one.
    return QString(n, QChar(0));
}

// The FIPS-197 appendix C keys: bytes 00, 01, 02, ... (all ASCII, so usable as QString keys).
QByteArray countingKey(int n)
{
    QByteArray key;
    // The largest size used is 32, so the last byte is at most 0x1f.
    for (int i = 0; i < n; ++i)
        key.append(char(i));
    return key;
}
} // namespace

class TestAes : public QObject
{
    Q_OBJECT

private slots:
    void encryptKnownAnswer_data();
    void encryptKnownAnswer();
    void decryptKnownAnswer_data();
    void decryptKnownAnswer();
    void cipherLength_data();
    void cipherLength();
    void roundTripAndKeyPrefix();
    void errors_data();
    void errors();
    void randomKey();
};

void TestAes::encryptKnownAnswer_data()
{
    // The enum's value doubles as the key length in bytes, so one number gives both the KeySize
    // and the length of the key to build.
    QTest::addColumn<int>("keySize");
    QTest::addColumn<QString>("firstBlock");
    // All-zero key, all-zero block (Rijndael / AESAVS known answers).
    QTest::newRow("aes128") << int(AesECBCrypto::Aes128) << "66e94bd4ef8a2c3b884cfa59ca342b2e";
    QTest::newRow("aes192") << int(AesECBCrypto::Aes192) << "aae06992acbf52a3e8f4a96ec9300bd7";
    QTest::newRow("aes256") << int(AesECBCrypto::Aes256) << "dc95c078a2408989ad48a21492842087";
}

void TestAes::encryptKnownAnswer()
{
    QFETCH(int, keySize);
    QFETCH(QString, firstBlock);
    const auto size = AesECBCrypto::KeySize(keySize);
    const QString hex = AesECBCrypto::encrypt(zeros(16), zeros(keySize), size);
    // 16 bytes of text plus 16 of padding make 32 cipher bytes, two hex digits each.
    QCOMPARE(hex.size(), 64); // one full block of padding follows
    QCOMPARE(hex.left(32), firstBlock);
    // The padding block is the cipher of sixteen 0x10 bytes, which is what an empty text gives.
    QCOMPARE(hex.mid(32), AesECBCrypto::encrypt(QString(), zeros(keySize), size));
}

void TestAes::decryptKnownAnswer_data()
{
    QTest::addColumn<int>("keySize");
    QTest::addColumn<QByteArray>("cipherHex");
    // FIPS-197 appendix C, plaintext 00112233445566778899aabbccddeeff.
    QTest::newRow("C.1 aes128") << int(AesECBCrypto::Aes128) << QByteArray("69c4e0d86a7b0430d8cdb78070b4c55a");
    QTest::newRow("C.2 aes192") << int(AesECBCrypto::Aes192) << QByteArray("dda97ca4864cdfe06eaf70a0ec0d7191");
    QTest::newRow("C.3 aes256") << int(AesECBCrypto::Aes256) << QByteArray("8ea2b7ca516745bfeafc49904b496089");
}

void TestAes::decryptKnownAnswer()
{
    QFETCH(int, keySize);
    QFETCH(QByteArray, cipherHex);
    const auto size = AesECBCrypto::KeySize(keySize);
    // This key begins with a zero byte, so the conversion to QString below has to pass the size;
    // without it the key would come out empty.
    const QByteArray key = countingKey(keySize);
    // Append the cipher of a full padding block so the published block decrypts on its own.
    const QByteArray padding =
        QByteArray::fromHex(AesECBCrypto::encrypt(QString(), QString::fromLatin1(key.constData(), key.size()), size).toLatin1());
    // ECB does not chain blocks, so two blocks encrypted separately can be joined. The 32 bytes
    // decrypt to the 16 of the published plaintext, the padding block being stripped.
    const QByteArray plain = AesECBCrypto::decrypt(QByteArray::fromHex(cipherHex) + padding, key, size);
    QCOMPARE(plain.toHex(), QByteArray("00112233445566778899aabbccddeeff"));
}

void TestAes::cipherLength_data()
{
    QTest::addColumn<QString>("text");
    // For n bytes of UTF-8 the hex length is (n / 16 + 1) * 32: 15 gives 32, while 16 already
    // gives 64, since a full last block is followed by a whole block of padding.
    QTest::addColumn<int>("hexLength");
    QTest::newRow("empty") << QString() << 32;
    QTest::newRow("15 bytes") << QString(15, 'a') << 32;
    QTest::newRow("16 bytes") << QString(16, 'a') << 64;
    QTest::newRow("17 bytes") << QString(17, 'a') << 64;
    // Each of these characters takes three bytes in UTF-8, so the length follows the bytes, not
    // the characters: 5 * 3 = 15 still fits one block, 6 * 3 = 18 needs two.
    QTest::newRow("5 Chinese = 15 bytes") << QStringLiteral("用户名密码") << 32;
    QTest::newRow("6 Chinese = 18 bytes") << QStringLiteral("用户名或密码") << 64;
}

void TestAes::cipherLength()
{
    QFETCH(QString, text);
    QFETCH(int, hexLength);
    const QString hex = AesECBCrypto::encrypt(text, QString(32, 'k'), AesECBCrypto::Aes256);
    QCOMPARE(hex.size(), hexLength);
    // Lower case matters, because the known answers are compared as text.
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]+$")).match(hex).hasMatch());
}

void TestAes::roundTripAndKeyPrefix()
{
    const QString key = QStringLiteral("0123456789abcdef0123456789abcdef");
    const QString text = QStringLiteral("密码 pass-123");
    const QString hex = AesECBCrypto::encrypt(text, key, AesECBCrypto::Aes256);
    QCOMPARE(AesECBCrypto::decrypt(QByteArray::fromHex(hex.toLatin1()), key.toUtf8(), AesECBCrypto::Aes256),
             text.toUtf8());

    // Only the first keySize bytes of a longer key count.
    QCOMPARE(AesECBCrypto::encrypt(text, key + QStringLiteral("tail"), AesECBCrypto::Aes256), hex);
    QCOMPARE(AesECBCrypto::encrypt(text, key, AesECBCrypto::Aes128),
             AesECBCrypto::encrypt(text, key.left(16), AesECBCrypto::Aes128));
    // Rules out a size argument that has no effect: the same text and key must give another cipher
    // under AES-128.
    QVERIFY(AesECBCrypto::encrypt(text, key, AesECBCrypto::Aes128) != hex);
}

void TestAes::errors_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("keyLength");
    QTest::addColumn<int>("keySize");
    // True expects std::invalid_argument, for a bad size or key; false expects std::runtime_error,
    // for input that fails to decrypt.
    QTest::addColumn<bool>("invalidArgument");
    QTest::addColumn<QString>("message");

    const QString padding = QStringLiteral("Decryption finalization failed: Invalid padding?");
    // The key has 32 bytes, enough for a size of 20, so only the size itself can be refused.
    QTest::newRow("encrypt size 20") << "encrypt" << QByteArray("x") << 32 << 20 << true << "Invalid key size";
    QTest::newRow("decrypt size 20") << "decrypt" << QByteArray(16, 'x') << 32 << 20 << true << "Invalid key size";
    // One byte short, the closest miss: 31 for 32 here, 15 for 16 below.
    QTest::newRow("encrypt short key") << "encrypt" << QByteArray("x") << 31 << 32 << true
                                       << "Key shorter than key size";
    QTest::newRow("decrypt short key") << "decrypt" << QByteArray(16, 'x') << 15 << 16 << true
                                       << "Key shorter than key size";
    // Padded cipher text has at least one whole block, so neither no bytes nor 15 can end in valid
    // padding.
    QTest::newRow("decrypt empty") << "decrypt" << QByteArray() << 32 << 32 << false << padding;
    QTest::newRow("decrypt 15 bytes") << "decrypt" << QByteArray(15, 'x') << 32 << 32 << false << padding;
}

void TestAes::errors()
{
    QFETCH(QString, op);
    QFETCH(QByteArray, input);
    QFETCH(int, keyLength);
    QFETCH(int, keySize);
    QFETCH(bool, invalidArgument);
    QFETCH(QString, message);

    const QByteArray key(keyLength, 'k');
    const auto size = AesECBCrypto::KeySize(keySize);
    // Stays false if the call returns normally, which the last check turns into a failure.
    bool caught = false;
    try {
        if (op == QLatin1String("encrypt"))
            AesECBCrypto::encrypt(QString::fromLatin1(input), QString::fromLatin1(key), size);
        else
            AesECBCrypto::decrypt(input, key, size);
    } catch (const std::invalid_argument &e) {
        caught = true;
        QVERIFY(invalidArgument);
        QCOMPARE(QString::fromLatin1(e.what()), message);
    } catch (const std::runtime_error &e) {
        // The two exception types are unrelated by inheritance, so the order of the handlers does
        // not matter.
        caught = true;
        QVERIFY(!invalidArgument);
        QCOMPARE(QString::fromLatin1(e.what()), message);
    }
    QVERIFY(caught);
}

void TestAes::randomKey()
{
    for (auto size : {AesECBCrypto::Aes128, AesECBCrypto::Aes192, AesECBCrypto::Aes256})
        QCOMPARE(AesECBCrypto::generateRandomKey(size).size(), int(size));
    // Two draws of 32 bytes are compared; a generator returning a constant would pass the size
    // checks above but not this.
    QVERIFY(AesECBCrypto::generateRandomKey(AesECBCrypto::Aes256)
            != AesECBCrypto::generateRandomKey(AesECBCrypto::Aes256));
}

QTEST_APPLESS_MAIN(TestAes)
#include "tst_aes.moc"
