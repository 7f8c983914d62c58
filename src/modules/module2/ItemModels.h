#pragma once

// The item categories (chips) and the sellable items (tiles) of the item choice. They copy what
// they show out of the server's records and keep no pointer to them.

#include "common/RowListModel.h"
#include "serializer/Array.h"

#include <QList>
#include <QString>
#include <QStringList>

class ItemDto;
class ItemTypeDto;

struct Item_Type_struct
{
    QString typeName;
    QString typeId;
    bool checked = false;
};

struct item_struct
{
    QString itemId;
    QString itemName;
    double price = 0;
    QString itemType;
    QString unit;
    QString img;
    QString isDeskNo = QStringLiteral("0");
    QString workKind;
    QString isTemp = QStringLiteral("0");
    QString isJsxm = QStringLiteral("0");
    QString isMethod = QStringLiteral("0");
    QString isWeighed = QStringLiteral("0");
    QStringList departs;

    // Equal members give equal role values: a refresh passes over such a tile (one that differs
    // is left to the role table, which compares as the views do: a price off by a rounding hair
    // is the same price).
    bool operator==(const item_struct &o) const
    {
        return price == o.price && itemId == o.itemId && itemName == o.itemName && itemType == o.itemType
               && unit == o.unit && img == o.img && isDeskNo == o.isDeskNo && workKind == o.workKind
               && isTemp == o.isTemp && isJsxm == o.isJsxm && isMethod == o.isMethod && isWeighed == o.isWeighed
               && departs == o.departs;
    }
};

class ItemTypeModel : public orv::RowListModel<Item_Type_struct>
{
    Q_OBJECT

public:
    enum Roles { TypeNameRole = 1, TypeIdRole, CheckedRole };

    explicit ItemTypeModel(QObject *parent = nullptr);

    // Always a reset. A list of the same length keeps each row's mark where it was, so the mark
    // stays on the row position even when that row now holds another category.
    void update(const QList<ItemTypeDto *> &list);
    // Marks the chips of that code, unmarks the others; only rows whose mark changed signal.
    void onChecked(const QString &typeId);
    // The code of the first marked chip; empty when none is marked.
    Q_INVOKABLE QString checkedId() const;
};

class ItemModel : public orv::RowListModel<item_struct>
{
    Q_OBJECT

public:
    // There is no role 11.
    enum Roles {
        ItemNameRole = 1,
        ItemIdRole,
        PriceRole,
        UnitRole,
        ItemTypeRole,
        ImgRole,
        WorkKindRole,
        IsTempRole,
        IsJsxmRole,
        IsMethodRole,
        DepartsRole = 12,
        IsWeighedRole,
    };

    static constexpr const char *kEmptyImage = "qrc:/images/empty.png";

    explicit ItemModel(QObject *parent = nullptr);

    // The same non-zero count is written in place (only changed tiles signal, so the grid keeps
    // its delegates and position); another count resets; nothing given to an empty grid is nothing.
    void update(const QList<ItemDto *> &list);
    // A copy of the tile, the default record (empty itemId: no item) outside the grid.
    item_struct getOne(int index) const { return row(index); }
    // The row of the tile with that code, -1 when none: a touch read at once and acted on a
    // moment later finds its tile again after the grid changed in between.
    Q_INVOKABLE int indexOf(const QString &itemId) const;
    // The item a touched record names: its "itemId" found in the grid (a grid refreshed in place
    // while the item's dialogs waited keeps it), else the tile at `index`. `itemId` is empty when
    // neither names an item; `listed` says whether the grid still holds it (its flags then win).
    struct Picked
    {
        QString itemId;
        item_struct item;
        bool listed = false;
    };
    Picked picked(int index, const QVariantMap &record) const;
    // The tile's desk-number flag, which has no role: read when the tile is touched, with the rest
    // of its record ("0" outside the grid).
    Q_INVOKABLE QString isDeskNo(int index) const { return row(index).isDeskNo; }

    static item_struct fromDto(const ItemDto &item);
};
