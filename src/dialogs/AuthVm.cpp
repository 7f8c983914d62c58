#include "dialogs/AuthVm.h"

#include "app/MainClass.h"
#include "common/MyMessage.h"
#include "dialogs/StaffCredentials.h"
#include "dto/system/VerifyStaff.h"
#include "net/ApiCall.h"
#include "net/GlobalConfig.h"
#include "services/Baa00Service.h"

#include <QPointer>

AuthVm::AuthVm(QObject *parent)
    : BaseObject(parent)
    , m_service(Baa00Service::getInstance())
    , m_message(MyMessage::getInstance())
    , m_config(GlobalConfig::getInstance())
    , m_main(MainClass::getInstance())
{
    m_isEnabled = true;
    m_main->startReadStaff(this);
}

AuthVm::~AuthVm()
{
    m_main->stopReadStaff(this);
}

void AuthVm::readingExec(QString number)
{
    login(QString(), QString(), number);
}

bool AuthVm::login(const QString &userNo, const QString &pwd, const QString &rfid)
{
    if (!m_isEnabled)
        return false;
    setIsEnabled(false);

    const StaffCredentials credentials = StaffCredentials::make(userNo, pwd, rfid);
    QPointer<AuthVm> self(this);
    orv::ResultPtr<VerifyStaff> res(m_service->verifyStaff(credentials.request));
    if (!self)
        return false;

    if (res->code() != orv::ResultCode::Ok) {
        m_message->ShowError(res->msg());
        setIsEnabled(true);
        return false;
    }
    const VerifyStaffDto *data = res->data();
    if (!data) {
        setIsEnabled(true);
        return false;
    }
    emit success(data->staffNo(), data->staffNo(), data->staffName());
    return true;
}
