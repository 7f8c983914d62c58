/*
 * Builds the settings object a terminal asks for and checks who a staff member is. sysInit merges
 * store settings with the calling terminal's own data. login finds a person by card or by user and
 * password and hands back a pointer, from which verifyStaff makes a reply with the permissions.
 * userInfoJson describes a staff record with its departments.
 */
#include "VenueJson.h"
#include "VenueModel.h"

#include <QJsonDocument>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

namespace venue {

// ------------------------------------------------------------------------------------------
// system module

Reply VenueModel::sysInit(const QJsonObject &, const Terminal &t)
{
    QJsonArray localDeps;
    for (const QString &code : t.localDepartments)
        localDeps.append(
            QJsonObject{{QStringLiteral("code"), code}, {QStringLiteral("name"), departName(code)}});
    QJsonObject qt;
    // Only the keys named here are copied from m_qtParams, so a new parameter has to be added to
    // this list before terminals receive it. Each goes through num and is sent as a number.
    for (const char *key : {"is_zz_not_leave", "is_print_zz_bill", "is_print_js_bill", "is_func_xfll",
                            "bill_pages_xfd", "is_show_room_amount", "is_sort_v4_no_prior",
                            "is_input_close_after_save", "is_input_bill_show_remark"})
        qt.insert(QLatin1String(key), num(m_qtParams, key));
    // These three come from the calling terminal, so two terminals of one store can get different
    // qtParams.
    qt.insert(QStringLiteral("local_departments"), localDeps);
    qt.insert(QStringLiteral("terminalName"), t.terminalName);
    qt.insert(QStringLiteral("pos_num"), t.posNum);

    // A missing section turns into an empty object, so the lookups below fall back to their
    // defaults, which for bf_open_hours is 1.
    const QJsonObject c1 = m_store.value(QStringLiteral("config1")).toObject();
    const QJsonObject jc = m_store.value(QStringLiteral("jspzConfig")).toObject();
    QJsonObject data{{QStringLiteral("terminalName"), t.terminalName},
                     {QStringLiteral("storeName"), str(m_store, "name")},
                     {QStringLiteral("sysConfig"),
                      QJsonObject{{QStringLiteral("jspzMode"), num(m_store, "jspzMode")},
                                  {QStringLiteral("startTime"), str(m_store, "startTime")},
                                  {QStringLiteral("lockType"), str(m_store, "lockType")}}},
                     {QStringLiteral("modAuth"), m_modules},
                     {QStringLiteral("qtParams"), qt},
                     {QStringLiteral("jspzConfig"),
                      QJsonObject{{QStringLiteral("is_pz_need_input_pzr"), num(jc, "is_pz_need_input_pzr")}}},
                     {QStringLiteral("config1"),
                      QJsonObject{{QStringLiteral("bf_open_hours"), num(c1, "bf_open_hours", 1)},
                                  {QStringLiteral("is_open_free_box_when_open_room"),
                                   num(c1, "is_open_free_box_when_open_room")},
                                  {QStringLiteral("is_new_his_mode"), num(c1, "is_new_his_mode")}}}};
    return Reply::ok(data);
}

// Sets *who only on success and leaves it null on each refusal, so callers can test the pointer
// instead of the reply.
Reply VenueModel::login(const QJsonObject &data, const Staff **who)
{
    *who = nullptr;
    const QString uid = str(data, "cardUid");
    const Staff *s = nullptr;
    // A cardUid decides alone: user and passwd are then not read, and an unknown card is refused
    // without trying them.
    if (!uid.isEmpty()) {
        s = staffByCard(uid);
        if (!s)
            return Reply::fail(QStringLiteral("1011"), QStringLiteral("员工卡未登记"));
    } else {
        const QString user = str(data, "user");
        const QString passwd = str(data, "passwd");
        if (user.isEmpty() || passwd.isEmpty())
            return Reply::fail(QStringLiteral("1012"), QStringLiteral("用户名或密码不能为空"));
        s = staff(user);
        // The password arrives enciphered and is deciphered with m_pwdKey before the comparison.
        // An unknown user and a wrong password get the same 1010 reply.
        if (!s || QString::fromUtf8(decipherPassword(passwd, m_pwdKey)) != s->password)
            return Reply::fail(QStringLiteral("1010"), QStringLiteral("用户名或密码错误"));
    }
    // Applies to both ways of signing in. It comes after the password check, so a stopped account
    // with a wrong password gets 1010, not 1013.
    if (s->stopped)
        return Reply::fail(QStringLiteral("1013"), QStringLiteral("该员工已停用"));
    *who = s;
    return Reply::ok();
}

QJsonObject VenueModel::userInfoJson(const Staff &s) const
{
    QJsonArray deps;
    // Departments keep the order of the staff record, with each name looked up from its code.
    for (const QString &code : s.departments)
        deps.append(QJsonObject{{QStringLiteral("code"), code}, {QStringLiteral("name"), departName(code)}});
    return QJsonObject{{QStringLiteral("staffNo"), s.staffNo},
                       {QStringLiteral("staffName"), s.name},
                       {QStringLiteral("kind"), s.kind},
                       {QStringLiteral("departments"), deps}};
}

Reply VenueModel::verifyStaff(const QJsonObject &data, const Terminal &)
{
    const Staff *s = nullptr;
    Reply r = login(data, &s);
    // A null pointer means r holds the reason for the refusal. On success r has no data, so it is
    // dropped and a fuller reply is built.
    if (!s)
        return r;
    QJsonArray perms;
    for (const QString &p : s->permissions)
        perms.append(p);
    return Reply::ok(QJsonObject{{QStringLiteral("staffNo"), s->staffNo},
                                 {QStringLiteral("staffName"), s->name},
                                 {QStringLiteral("permissions"), perms}});
}

}   // namespace venue
