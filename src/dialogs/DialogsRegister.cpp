/*
 * Makes the dialogs' view models available to QML through one shared registrar object.
 */
#include "dialogs/DialogsRegister.h"

#include "common/Singleton.h"
#include "dialogs/AuthVm.h"
#include "dialogs/InputOrReadVm.h"
#include "dialogs/LoginVm.h"
#include "dialogs/MsgConfirmVm.h"
#include "dialogs/NumKeyVm.h"
#include "dialogs/StaffQueryVm.h"
#include "dialogs/TasteVm.h"
#include "dialogs/UpdateVm.h"

#include <QtQml>

DialogsRegister *DialogsRegister::getInstance()
{
    return orv::Singleton<DialogsRegister>::instance([] { return new DialogsRegister; });
}

DialogsRegister::DialogsRegister(QObject *parent)
    : QObject(parent)
{
}

void DialogsRegister::init()
{
    // The strings, not the C++ class names, are what QML imports, so changing one breaks the
    // documents that use it. QML creates these objects itself, which is why each type needs a
    // constructor callable without arguments.
    qmlRegisterType<LoginVm>("LoginVm", 1, 0, "LoginVm");
    qmlRegisterType<TasteVm>("TasteVm", 1, 0, "TasteVm");
    qmlRegisterType<StaffQueryVm>("StaffQueryVm", 1, 0, "StaffQueryVm");
    qmlRegisterType<MsgConfirmVm>("MsgConfirmVm", 1, 0, "MsgConfirmVm");
    qmlRegisterType<InputOrReadVm>("InputOrReadVm", 1, 0, "InputOrReadVm");
    qmlRegisterType<NumKeyVm>("NumKeyVm", 1, 0, "NumKeyVm");
    qmlRegisterType<AuthVm>("AuthVm", 1, 0, "AuthVm");
    qmlRegisterType<UpdateVm>("UpdateVm", 1, 0, "UpdateVm");
}
