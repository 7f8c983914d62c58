#pragma once

#include "app/BaseObject.h"
#include "app/CardListening.h"
#include "serializer/OrvProperty.h"

class Baa00Service;

// The supervisor check of the authorisation dialog: proves who the staff member is, by card or
// by number and password; the terminal's own login state is never touched.
class AuthVm : public BaseObject
{
    Q_OBJECT
    ORV_PROPERTY(bool, isEnabled, setIsEnabled)
    ORV_PROPERTY(QString, modCode, setModCode)

public:
    Q_INVOKABLE explicit AuthVm(QObject *parent = nullptr);
    ~AuthVm() override;

    Q_INVOKABLE bool login(const QString &userNo, const QString &pwd, const QString &rfid);
    void readingExec(QString number) override;

signals:
    void success(QString staffId, QString staffNo, QString staffName);

private:
    Baa00Service *m_service = nullptr;
    orv::CardListening m_cards;
};
