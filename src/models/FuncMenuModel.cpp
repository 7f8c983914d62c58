/*
 * Serves the function menu as a flat list in which only the caption and function code are stored
 * per row. Rows are filled once, in the list constructor, and no method changes them later, so the
 * model sends no change signals. Icon and gradient colours are looked up from the code through
 * lookFor() each time data() is asked.
 */
#include "models/FuncMenuModel.h"

namespace {

struct TileLook
{
    ushort glyph;
    const char *fromColor;
    const char *toColor;
};

// The match is exact and case-sensitive: "SELF_ORDER" gives #2FCCC0 to #1CC2B5, while "self_order"
// or an empty code falls through to the default look at the end.
TileLook lookFor(const QString &code)
{
    static const struct { const char *code; TileLook look; } looks[] = {
        {"ROOMINFO_CTRL", {0xE617, "#22C438", "#068518"}},
        {"STAFF_QTZ_CTRL", {0xE731, "#FF9760", "#F68042"}},
        {"HELP_BASH_WAIT", {0xE730, "#BA9D16", "#9C820A"}},
        {"CONSUME_CTRL", {0xE688, "#00A2E8", "#058FCB"}},
        {"NO_ITEM_SERVER", {0xE6E1, "#A15FDD", "#934BD3"}},
        {"SELF_ORDER", {0xE73F, "#2FCCC0", "#1CC2B5"}},
        {"WX_CARD_BIND", {0xE694, "#0FB77D", "#20C38A"}},
        {"DEPART_STOCK", {0xE71F, "#7A6BD6", "#5A4CBF"}},
    };
    for (const auto &entry : looks) {
        if (code == QLatin1String(entry.code))
            return entry.look;
    }
    return {0xE6A2, "#34CFF7", "#12A7CD"};
}

} // namespace

FuncMenuModel::FuncMenuModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

FuncMenuModel::FuncMenuModel(const Array<ModAuthDto *> &list)
    : QAbstractListModel(nullptr)
{
    m_rows.reserve(list.size());
    for (const ModAuthDto *entry : list) {
        // Null records are skipped, so rowCount() can be smaller than the list passed in.
        if (entry)
            m_rows.append({entry->authName(), entry->funcVal()});
    }
}

int FuncMenuModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

QVariant FuncMenuModel::data(const QModelIndex &index, int role) const
{
    // Rejects an invalid index, one of another model or a row out of range, which m_rows.at()
    // below relies on.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return QVariant();
    const Func_Menu_struct &row = m_rows.at(index.row());
    switch (role) {
    case NameRole:
        return row.name;
    case FuncValRole:
        return row.funcVal;
    case IconRole:
        return QString(QChar(lookFor(row.funcVal).glyph));
    case FromColorRole:
        return QString::fromLatin1(lookFor(row.funcVal).fromColor);
    case ToColorRole:
        return QString::fromLatin1(lookFor(row.funcVal).toColor);
    case IconColorRole:
        return QStringLiteral("white");
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> FuncMenuModel::roleNames() const
{
    return {
        {NameRole, "name"},
        {FuncValRole, "funcVal"},
        {IconRole, "icon"},
        {FromColorRole, "fromColor"},
        {ToColorRole, "toColor"},
        {IconColorRole, "iconColor"},
    };
}

QVector<Func_Menu_struct> FuncMenuModel::getAll() const
{
    return m_rows;
}
