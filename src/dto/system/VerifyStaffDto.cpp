/*
 * Constructs and destroys the verified staff member's record, which holds only values.
 */
#include "dto/system/VerifyStaffDto.h"

VerifyStaffDto::VerifyStaffDto(QObject *parent)
    : QObject(parent)
{
}

VerifyStaffDto::~VerifyStaffDto() = default;
