/*
 * Describes four pick lists to QML, each as a table that joins a role number, the name used in
 * delegates and a function reading the value from a row. The shared work is left to PickListModel;
 * the constructors here differ just in their tables. Card tiles take their colours from the row,
 * while the other three lists derive them from the check mark.
 */
#include "modules/module1/PickListModels.h"

namespace {

// The colour of a tile by its check mark: checked first, then unchecked.
template<class Row>
std::function<QVariant(const Row &)> byCheck(const char *checked, const char *unchecked)
{
    // Converted once per model and captured by value, because the returned function outlives this
    // call.
    const QString on = QString::fromLatin1(checked);
    const QString off = QString::fromLatin1(unchecked);
    return [on, off](const Row &row) { return QVariant(row.isChecked ? on : off); };
}

} // namespace

// Whoever builds a card_struct has to fill in both colours, since ticking a card does not change
// them by itself here.
CardListModel::CardListModel(QObject *parent)
    : PickListModel({{CardIdRole, "cardId", orv::field(&card_struct::cardId)},
                     {CardNoRole, "cardNo", orv::field(&card_struct::cardNo)},
                     {BackColorRole, "backColor", orv::field(&card_struct::backColor)},
                     {ForeColorRole, "foreColor", orv::field(&card_struct::foreColor)},
                     {IsCheckedRole, "isChecked", orv::field(&card_struct::isChecked)},
                     {IsConsumeredRole, "isConsumered", orv::field(&card_struct::isConsumered)},
                     {IsSelectedRole, "isSelected", orv::field(&card_struct::isSelected)}},
                    parent)
{
}

// The colours follow isChecked alone; isSelected has no effect on them. A ticked row is white on
// #A154EE, an unticked one #6A6969 on #EBEBEB. The row type is spelled out because byCheck cannot
// deduce it from two strings.
TempDataModel::TempDataModel(QObject *parent)
    : PickListModel({{TempIdRole, "tempId", orv::field(&temp_struct::tempId)},
                     {TempNameRole, "tempName", orv::field(&temp_struct::tempName)},
                     {BackColorRole, "backColor", byCheck<temp_struct>("#A154EE", "#EBEBEB")},
                     {ForeColorRole, "foreColor", byCheck<temp_struct>("white", "#6A6969")},
                     {IsCheckedRole, "isChecked", orv::field(&temp_struct::isChecked)},
                     {IsSelectedRole, "isSelected", orv::field(&temp_struct::isSelected)}},
                    parent)
{
}

// The plan's hours and fee have no role, so delegates cannot show them; OpenRestVm::save() reads
// them from the row itself. Ticking a plan changes three roles at once: isChecked and both
// colours.
PlanListModel::PlanListModel(QObject *parent)
    : PickListModel({{PlanIdRole, "planId", orv::field(&plan_struct::planId)},
                     {PlanNameRole, "planName", orv::field(&plan_struct::planName)},
                     {BackColorRole, "backColor", byCheck<plan_struct>("#398FFF", "transparent")},
                     {ForeColorRole, "foreColor", byCheck<plan_struct>("white", "#398FFF")},
                     {IsCheckedRole, "isChecked", orv::field(&plan_struct::isChecked)}},
                    parent)
{
}

// An unticked reason is drawn in #398FFF on whatever lies behind the tile, and ticking it swaps to
// white on #398FFF.
OccupyListModel::OccupyListModel(QObject *parent)
    : PickListModel({{OccupyIdRole, "occupyId", orv::field(&occupy_struct::occupyId)},
                     {OccupyNameRole, "occupyName", orv::field(&occupy_struct::occupyName)},
                     {BackColorRole, "backColor", byCheck<occupy_struct>("#398FFF", "transparent")},
                     {ForeColorRole, "foreColor", byCheck<occupy_struct>("white", "#398FFF")},
                     {IsCheckedRole, "isChecked", orv::field(&occupy_struct::isChecked)}},
                    parent)
{
}
