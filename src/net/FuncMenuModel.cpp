/*
 * Turns permission records into rows of caption and function code for a list model, and derives
 * each tile's icon and colours from that code. A row holds just the two strings: roleTable() gives
 * the base class one getter per role, and the icon and colour getters run lookFor() on the row's
 * code, so the look is never stored.
 */
#include "net/FuncMenuModel.h"

namespace {

struct TileLook
{
    ushort glyph;
    const char *fromColor;
    const char *toColor;
};

TileLook lookFor(const QString &code)
{
    static const struct
    {
        const char *code;
        TileLook look;
    } looks[] = {
        {"ROOMINFO_CTRL", {0xE617, "#22C438", "#068518"}},
        {"STAFF_QTZ_CTRL", {0xE731, "#FF9760", "#F68042"}},
        {"HELP_BASH_WAIT", {0xE730, "#BA9D16", "#9C820A"}},
        {"CONSUME_CTRL", {0xE688, "#00A2E8", "#058FCB"}},
        {"NO_ITEM_SERVER", {0xE6E1, "#A15FDD", "#934BD3"}},
        {"SELF_ORDER", {0xE73F, "#2FCCC0", "#1CC2B5"}},
        {"WX_CARD_BIND", {0xE694, "#0FB77D", "#20C38A"}},
        {"DEPART_STOCK", {0xE71F, "#7A6BD6", "#5A4CBF"}},
    };
    // Exact, case-sensitive search; a code without an entry, such as SYS_CTRL, leaves the loop and
    // gets the fallback look below.
    for (const auto &entry : looks) {
        if (code == QLatin1String(entry.code))
            return entry.look;
    }
    return {0xE6A2, "#34CFF7", "#12A7CD"};
}

using Row = Func_Menu_struct;

QVector<orv::RowRole<Row>> roleTable()
{
    return {
        {FuncMenuModel::NameRole, "name", orv::field(&Row::name)},
        {FuncMenuModel::FuncValRole, "funcVal", orv::field(&Row::funcVal)},
        {FuncMenuModel::IconRole, "icon",
         [](const Row &r) { return QVariant(QString(QChar(lookFor(r.funcVal).glyph))); }},
        {FuncMenuModel::FromColorRole, "fromColor",
         [](const Row &r) { return QVariant(QString::fromLatin1(lookFor(r.funcVal).fromColor)); }},
        {FuncMenuModel::ToColorRole, "toColor",
         [](const Row &r) { return QVariant(QString::fromLatin1(lookFor(r.funcVal).toColor)); }},
        {FuncMenuModel::IconColorRole, "iconColor", [](const Row &) { return QVariant(QStringLiteral("white")); }},
    };
}

} // namespace

FuncMenuModel::FuncMenuModel(QObject *parent)
    : RowListModel(roleTable(), parent)
{
}

FuncMenuModel::FuncMenuModel(const Array<ModAuthDto *> &list)
    : RowListModel(roleTable(), nullptr)
{
    m_rows.reserve(list.size());
    for (const ModAuthDto *entry : list) {
        // Null records are skipped, so rows and records can differ in index: {a, null, b} becomes
        // rows 0 and 1.
        if (entry)
            m_rows.append({entry->authName(), entry->funcVal()});
    }
}
