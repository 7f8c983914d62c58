/*
 * Constructs, duplicates and destroys four flat configuration records. CardConfigDto,
 * PlanConfigDto and TerminalDto can be duplicated field by field through a second constructor,
 * since a QObject itself cannot be copied.
 */
#include "dto/system/ConfigRecords.h"

AuthInfoDto::AuthInfoDto(QObject *parent)
    : QObject(parent)
{
}

AuthInfoDto::~AuthInfoDto() = default;

CardConfigDto::CardConfigDto(QObject *parent)
    : QObject(parent)
{
}

// Passing a CardConfigDto pointer selects this constructor and not the parent one, as it is the
// closer match. The copy has no parent.
CardConfigDto::CardConfigDto(const CardConfigDto *other)
    : QObject(nullptr)
{
    m_lock_type = other->m_lock_type;
    m_is_open_pack_ticket = other->m_is_open_pack_ticket;
}

CardConfigDto::~CardConfigDto() = default;

PlanConfigDto::PlanConfigDto(QObject *parent)
    : QObject(parent)
{
}

PlanConfigDto::PlanConfigDto(const PlanConfigDto *other)
    : QObject(nullptr)
{
    m_isPush = other->m_isPush;
}

PlanConfigDto::~PlanConfigDto() = default;

TerminalDto::TerminalDto(QObject *parent)
    : QObject(parent)
{
}

// A property added to TerminalDto must be added here too, or copies keep its initial value.
TerminalDto::TerminalDto(const TerminalDto *other)
    : QObject(nullptr)
{
    m_compId = other->m_compId;
    m_storeId = other->m_storeId;
    m_id = other->m_id;
    m_name = other->m_name;
    m_secretKey = other->m_secretKey;
    m_storeName = other->m_storeName;
    m_areaIds = other->m_areaIds;
    m_closeFlg = other->m_closeFlg;
    m_isShowAmount = other->m_isShowAmount;
    m_hardCardTypes = other->m_hardCardTypes;
    m_isMultiCall = other->m_isMultiCall;
    m_orderPrintNum = other->m_orderPrintNum;
    m_isChargebackPrint = other->m_isChargebackPrint;
    m_selfItemName = other->m_selfItemName;
}

TerminalDto::~TerminalDto() = default;
