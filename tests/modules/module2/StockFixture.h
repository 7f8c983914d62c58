#pragma once

// Replies of the stock, sales-summary and package-ticket calls, and a receipt file that the
// printer singleton prints into through our printer library.

#include "FakeCloudServer.h"
#include "printing/PrintFixture.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

namespace stocktest {

inline QJsonObject stockLine(const QString &code, double num, const QString &name = QString())
{
    return {{"code", code},
            {"name", name.isEmpty() ? "品" + code : name},
            {"num", num},
            {"amount", "1.00"},
            {"unit", "瓶"}};
}

inline QJsonObject depart(const QString &no, const QJsonArray &lines, const QString &name = QString())
{
    return {{"departNo", no}, {"departName", name.isEmpty() ? "部" + no : name}, {"list", lines}};
}

inline QJsonObject sale(const QString &name, double num, double amount, const QString &card = QString(),
                        const QString &room = QString())
{
    return {{"itemNo", "I-" + name}, {"itemName", name}, {"num", num},    {"price", 10},
            {"amount", amount},      {"unit", "份"},     {"cardNo", card}, {"roomNo", room},
            {"staffNo", "8001"},     {"staffName", "李"}, {"createTime", "2026-12-14 10:00:00"}};
}

inline QJsonObject summary(const QString &name, double totalNum, double totalAmount, const QJsonArray &flat,
                           const QJsonArray &groups = {})
{
    return {{"departNo", "D-" + name}, {"departName", name}, {"totalNum", totalNum},
            {"totalAmount", totalAmount}, {"list", flat},    {"parentList", groups}};
}

inline QJsonObject group(const QString &name, const QJsonArray &lines)
{
    return {{"code", "G-" + name}, {"name", name}, {"list", lines}};
}

// The printer singleton's receipts, in a file of the test's folder. Set up once, before anything
// builds the printer (it reads its settings when it is built).
class ReceiptFile
{
public:
    bool setUp()
    {
        if (!printtest::prepareSettingsStore())
            return false;
        m_file = QDir::current().absoluteFilePath(QStringLiteral("receipts.prn"));
        qputenv("ORVANE_PRINTERS", QFile::encodeName(m_file));
        printtest::useStandIn();
        printtest::setPrinterSettings({{"print", m_file}});
        return true;
    }
    void clear() const { QFile::remove(m_file); }
    QString text() const { return orvtest::decodeEscPosText(printtest::readBytes(m_file)); }
    QStringList lines() const { return orvtest::decodeEscPos(printtest::readBytes(m_file)); }
    bool printed() const { return QFile::exists(m_file); }

private:
    QString m_file;
};

} // namespace stocktest
