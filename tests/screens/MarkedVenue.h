#pragma once

// The local venue with markup in every name it serves (store, terminals, departments, floors,
// room types, plans, reasons, staff and technicians, items, item types, tastes, card kinds,
// tickets, menu functions) and in room and card remarks: a bold tag and an image on a small HTTP
// server of the test, which counts what the terminal fetches from it.

#include "LocalVenue.h"

#include <QJsonObject>
#include <QString>
#include <QTcpServer>

namespace orvtest {

// Counts the connections the terminal opens to it; answers each with 404.
class ImageServer : public QTcpServer
{
public:
    ImageServer();
    int fetches() const { return m_fetches; }
    void forget() { m_fetches = 0; }
    // "<b>M</b><img src='http://127.0.0.1:<port>/x.png'>"
    QString marker() const;

private:
    int m_fetches = 0;
};

// `seed` with `marker` after every name and remark it holds.
QJsonObject markedSeed(const QJsonObject &seed, const QString &marker);

}   // namespace orvtest
