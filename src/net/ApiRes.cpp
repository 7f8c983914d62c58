/*
 * Gives every result no parent, so its caller must release it.
 */
#include "net/ApiRes.h"

#include "net/ApiCall.h"

ApiRes::ApiRes(QObject *parent) : QObject(nullptr)
{
    Q_UNUSED(parent)
}

ApiRes::~ApiRes() = default;

bool ApiRes::isOutcomeUnknown() const
{
    return code() == orv::ResultCode::OutcomeUnknown;
}
