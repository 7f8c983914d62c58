#pragma once

#include "app/BaseObject.h"
#include "app/CardListening.h"
#include "serializer/OrvProperty.h"

#include <QList>
#include <QString>

#include "net/AreaTypeStruct.h"

class Baa00Service;
class GlobalConfig;
class MyMessage;
class UserDto;
class WorkAreaDto;

// The operator login of the function menu: by staff card, or by staff number and password.
// A login the server refused (or answered without the user record) leaves the terminal's login
// state exactly as it was; a login it accepted replaces token, secret, operator, user record,
// work areas and rights all at once, also when the operator lacks the function's right (the
// server's session is then this operator's; the dialog still opens nothing).
class LoginVm : public BaseObject
{
    Q_OBJECT
    ORV_PROPERTY(bool, isEnabled, setIsEnabled)
    ORV_PROPERTY(QString, modCode, setModCode)

public:
    Q_INVOKABLE explicit LoginVm(QObject *parent = nullptr);
    ~LoginVm() override;

    // true: this view model takes staff-card swipes from now on.
    Q_INVOKABLE void init(bool isRead);
    // Blocks until the server answered. True only when the operator may open modCode.
    Q_INVOKABLE bool login(const QString &userNo, const QString &pwd, const QString &rfid);
    // The enciphered password the last password login sent ("" after a card login): the only
    // form of the password the dialog hands on.
    Q_INVOKABLE QString sentPassword() const { return m_sentPassword; }

    void readingExec(QString number) override;

    // The operator's work areas: U (the operator's departments), T (the terminal's own).
    static QList<area_type_struct> workAreas(const QList<WorkAreaDto *> &user,
                                             const QList<WorkAreaDto *> &terminal);

signals:
    void loginSuccessSignal(QString staffId, QString staffNo, QString staffName, QString rfid);
    void loginErrorSignal();

private:
    bool fail();

    Baa00Service *m_service = nullptr;
    MyMessage *m_message = nullptr;
    GlobalConfig *m_config = nullptr;
    QString m_sentPassword;
    orv::CardListening m_cards;
};
