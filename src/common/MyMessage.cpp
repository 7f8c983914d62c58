#include "common/MyMessage.h"

#include "common/Singleton.h"

#include <QDebug>

namespace {
const QString kSuccess = QStringLiteral("success");
const QString kError = QStringLiteral("error");
const QString kInfo = QStringLiteral("info");
} // namespace

MyMessage::MyMessage(QObject *parent)
    : QObject(parent)
{
}

MyMessage *MyMessage::getInstance()
{
    return orv::Singleton<MyMessage>::instance([] { return new MyMessage(); });
}

void MyMessage::showMessage(QString msg, int infoType)
{
    const QString &type = infoType == 1 ? kSuccess : infoType == 2 ? kError : kInfo;
    if (infoType == 2 && !errorShown(msg))
        return;
    emit showMessageSignal(msg, type);
}

void MyMessage::ShowError(QString msg)
{
    if (!errorShown(msg))
        return;
    emit showMessageSignal(msg, kError);
}

void MyMessage::showError(QString msg)
{
    qDebug().noquote() << msg;
    if (!errorShown(msg))
        return;
    emit showMessageSignal(msg, kError);
}

void MyMessage::showOk(QString msg)
{
    emit showMessageSignal(msg, kSuccess);
}
