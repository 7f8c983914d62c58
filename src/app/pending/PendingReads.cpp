// What a read asked, and a check's read taken as a function (a road's baseline read).

#include "app/pending/PendingReads.h"

namespace orv {

bool holdsQuery(const QJsonObject &data, const QJsonObject &query)
{
    for (auto it = query.begin(); it != query.end(); ++it) {
        if (data.value(it.key()) != it.value())
            return false;
    }
    return true;
}

bool asksAnother(const QJsonObject &data, const QJsonObject &query)
{
    // a screen may name the member in another case ("cardno")
    for (auto it = query.begin(); it != query.end(); ++it) {
        for (auto asked = data.begin(); asked != data.end(); ++asked) {
            if (asked.key().compare(it.key(), Qt::CaseInsensitive) == 0
                && asked->toVariant().toString().compare(it->toVariant().toString(), Qt::CaseInsensitive) != 0)
                return true;
        }
    }
    return false;
}

Seen ReadProbe::operator()() const
{
    if (!read || !judge)
        return Seen::Unread;
    const quint64 seq = callsSent() + 1;
    const ResultPtr<ApiRes> res = read();
    if (!res || res->code() != ResultCode::Ok)
        return Seen::Unread;
    return judge(ReadMade{Get, QString(), query, seq, res.get()});
}

}   // namespace orv
