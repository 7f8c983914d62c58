/*
 * Logs an operator in and installs the server's answer as the terminal's login state. Typed input
 * and swipes from readingExec() meet in login(), which waits for the reply, fills GlobalConfig and
 * only then checks the right for m_modCode. A false result can therefore leave a new login state
 * in place.
 */
#include "dialogs/LoginVm.h"

#include "app/Ask.h"
#include "app/BusyScope.h"
#include "common/MyMessage.h"
#include "dialogs/StaffCredentials.h"
#include "dto/system/LoginMod.h"
#include "net/ApiCall.h"
#include "net/GlobalConfig.h"
#include "services/Baa00Service.h"

LoginVm::LoginVm(QObject *parent)
    : BaseObject(parent)
    , m_service(Baa00Service::getInstance())
    , m_message(MyMessage::getInstance())
    , m_config(GlobalConfig::getInstance())
    , m_cards(this)
{
    m_isEnabled = true;
}

LoginVm::~LoginVm() = default;

void LoginVm::init(bool isRead)
{
    // init(false) does not end listening that has already begun.
    if (isRead)
        m_cards.listen(orv::CardListening::Staff);
}

void LoginVm::readingExec(QString number)
{
    login(QString(), QString(), number);
}

// An empty side sets no limit: without user areas the terminal's are returned, and the reverse.
// Otherwise only codes found on both sides remain: user {A, B} and terminal {B, C} give {B}.
QList<area_type_struct> LoginVm::workAreas(const QList<WorkAreaDto *> &user,
                                           const QList<WorkAreaDto *> &terminal)
{
    QList<area_type_struct> rows;
    auto add = [&rows](const WorkAreaDto *area) { rows.append({area->code(), area->name()}); };
    // The lists may hold null entries, so a list of nothing but nulls counts as empty.
    bool anyUser = false;
    for (const WorkAreaDto *u : user)
        anyUser = anyUser || u;
    bool anyTerminal = false;
    for (const WorkAreaDto *t : terminal)
        anyTerminal = anyTerminal || t;

    if (!anyUser) {
        for (const WorkAreaDto *t : terminal)
            if (t)
                add(t);
    } else if (!anyTerminal) {
        for (const WorkAreaDto *u : user)
            if (u)
                add(u);
    } else {
        // Rows follow the order of the user's list but take their names from the terminal's
        // entries.
        for (const WorkAreaDto *u : user) {
            if (!u)
                continue;
            for (const WorkAreaDto *t : terminal)
                if (t && t->code() == u->code())
                    add(t);
        }
    }
    return rows;
}

bool LoginVm::fail()
{
    emit loginErrorSignal();
    return false;
}

bool LoginVm::login(const QString &userNo, const QString &pwd, const QString &rfid)
{
    orv::BusyScope busy(this, &LoginVm::isEnabled, &LoginVm::setIsEnabled);
    if (!busy)
        return false;

    const StaffCredentials credentials = StaffCredentials::make(userNo, pwd, rfid);
    // Stored before the request goes out, so it also reflects an attempt that is refused; a card
    // login empties it.
    m_sentPassword = credentials.sentPassword;
    // The orElse handler already emits loginErrorSignal(), so the branch for a missing result
    // returns plain false instead of calling fail() again.
    auto res = orv::ask(this, [&] { return m_service->loginMod(credentials.request); },
                        orv::AskOptions().orElse([this] { fail(); }));
    if (!res)
        return false;   // gone during the wait, or refused (shown)
    const LoginDto *data = res->data();
    if (!data)
        return fail();
    const UserDto *user = data->userInfo();
    if (!user) {
        m_message->ShowError(QStringLiteral("查询用户信息出错"));
        return fail();
    }

    // The server accepted the login and opened a new session for this staff member: from now on
    // only its token and secret sign, so the whole login state is replaced before the function's
    // right is checked. Kept as before, every later call would be refused.
    m_config->setToken(data->token());
    m_config->setSecret(data->secret());
    m_config->setOperCode(user->staffNo());
    m_config->userInfo()->update(user);
    QList<WorkAreaDto *> terminalAreas;
    if (const QtParamsDto *params = m_config->qtParams())
        terminalAreas = params->local_departments();
    *m_config->workAreaList() = m_config->qtParams() ? workAreas(user->departments(), terminalAreas)
                                                     : QList<area_type_struct>();
    const QList<QString> permissions = data->permissions();
    m_config->replacePermissions(permissions);
    // Emitted after every part is in place, so a directly connected slot sees the complete new
    // state.
    emit m_config->userInfoChanged();

    // The operator is logged in either way; the function opens only with its right.
    const QString right = m_config->authRoleMap().value(m_modCode);
    // Asked separately because value() yields an empty string for an unknown modCode, which would
    // otherwise be reported as a missing right.
    if (!m_config->authRoleMap().contains(m_modCode)) {
        m_message->ShowError(QStringLiteral("不支持此功能模块"));
        return fail();
    }
    if (!permissions.contains(right)) {
        m_message->ShowError(QStringLiteral("无权使用本功能模块"));
        return fail();
    }

    const QString staffNo = user->staffNo();
    const QString staffName = user->staffName();
    // The staff number fills both staffId and staffNo; rfid is empty after a password login.
    emit loginSuccessSignal(staffNo, staffNo, staffName, rfid);
    return true;
}
