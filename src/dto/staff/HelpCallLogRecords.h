/*
 * Models the paged reply as three nested layers: the ApiRes result carries one
 * HelpCallBashApiLogDto, whose list holds the HelpCallBashDto entries. Since total spans all
 * pages, it can exceed the length of list: with 45 entries and 20 to a page, total is 45 while the
 * last page lists 5.
 */
#pragma once

#include "net/ApiRes.h"
#include "serializer/OrvRecord.h"

// One page of the bath-assistance help-call log.

class HelpCallBashDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, hardCardNo, setHardCardNo)
    ORV_PROPERTY(QString, hardCardTypeName, setHardCardTypeName)
    ORV_PROPERTY(QString, statusVal, setStatusVal)
    ORV_PROPERTY(qlonglong, callNum, setCallNum)
    ORV_PROPERTY(QString, operatorCode, setOperatorCode)
    ORV_PROPERTY(QString, operatorName, setOperatorName)
    ORV_PROPERTY(QString, createTime, setCreateTime)
    ORV_RECORD(HelpCallBashDto)
};
ORV_DECLARE_ARRAY(HelpCallBashDto)

// total counts the entries over all pages; list is this page.
class HelpCallBashApiLogDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(qlonglong, total, setTotal)
    ORV_LIST_PROPERTY(HelpCallBashDto *, list, setList)
    ORV_RECORD(HelpCallBashApiLogDto)
};
ORV_DECLARE_ARRAY(HelpCallBashApiLogDto)

class GetHelpCallBashApiLogPageList : public ApiRes
{
    Q_OBJECT
    ORV_RESULT_RECORD(GetHelpCallBashApiLogPageList, HelpCallBashApiLogDto)
};
