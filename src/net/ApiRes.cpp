#include "net/ApiRes.h"

ApiRes::ApiRes(QObject *parent) : QObject(nullptr)
{
    Q_UNUSED(parent)
}

ApiRes::~ApiRes() = default;
