#pragma once

#include "serializer/OrvProperty.h"

#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QStringList>

#include <utility>

// The result of every server call. code "0" is success; any other text (including an empty one)
// is a failure whose msg is shown to the operator. The auth fields name the supervisor who
// authorised a repeated call. Results are created without a parent and released by their caller
// with deleteLater().
class ApiRes : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, code, setCode)
    ORV_PROPERTY(QString, msg, setMsg)
    ORV_PROPERTY(QString, authId, setAuthId)
    ORV_PROPERTY(QString, authNo, setAuthNo)
    ORV_PROPERTY(QString, authName, setAuthName)
public:
    // The parent is ignored: a result is owned by whoever called the service.
    Q_INVOKABLE explicit ApiRes(QObject *parent = nullptr);
    ~ApiRes() override;

    // A call that changes state was sent and ended without an answer: it may have been done.
    // The screen checks the server (orv::PendingOutcome) before anything is sent again.
    Q_INVOKABLE bool isOutcomeUnknown() const;

    // The JSON type of "data" that this kind of result carries: Array for a list wrapper, Object
    // for a record wrapper, Undefined for a plain ApiRes (no data expected).
    virtual QJsonValue::Type expectedData() const { return QJsonValue::Undefined; }
    // A success ("0") whose "data" was missing, null or not of the expected JSON type: the
    // server's answer is spoiled, not an empty list. Set by the request road when it reads the
    // envelope; a load treats it as a failure (orv::AskOptions::requireData).
    bool isSpoiled() const { return m_spoiled; }
    void setSpoiled(bool spoiled) { m_spoiled = spoiled; }
    // Whether the reply's "data" object held `key`. The mapped record cannot tell a list the
    // reply left out from an empty one ("data": {} maps to empty lists); the reply can.
    bool dataHolds(const QString &key) const { return m_dataKeys.contains(key); }
    void setDataKeys(QStringList keys) { m_dataKeys = std::move(keys); }

private:
    bool m_spoiled = false;
    QStringList m_dataKeys;   // of a "data" object, set by the request road
};

// The part both wrapper shapes share: the invokable constructor, a destructor that releases
// `data` with the given helper, and the JSON type the server sends as "data".
// clang-format off
#define ORV_RESULT_BODY(Wrapper, release, jsonType)                                               \
public:                                                                                           \
    Q_INVOKABLE explicit Wrapper(QObject *parent = nullptr) : ApiRes(parent) {}                   \
    ~Wrapper() override { release(m_data); }                                                      \
    QJsonValue::Type expectedData() const override { return QJsonValue::jsonType; }               \
                                                                                                  \
private:

// Body of a result wrapper whose `data` is one record X*. The record is released later with the
// wrapper (deleteLater, so a reader inside the same event-loop pass keeps a valid record):
//   class GetSysInitConfig : public ApiRes { Q_OBJECT ORV_RESULT_RECORD(GetSysInitConfig, SysInitDto) };
#define ORV_RESULT_RECORD(Wrapper, X)                                                             \
    ORV_PROPERTY(X *, data, setData)                                                              \
    ORV_RESULT_BODY(Wrapper, orv::releaseLater, Object)

// Body of a result wrapper whose `data` is a record list Array<X*>; the elements go at once with
// the wrapper:
//   class GetRoomListDto : public ApiRes { Q_OBJECT ORV_RESULT_LIST(GetRoomListDto, RoomDto) };
#define ORV_RESULT_LIST(Wrapper, X)                                                               \
    ORV_LIST_PROPERTY(X *, data, setData)                                                         \
    ORV_RESULT_BODY(Wrapper, orv::deleteElements, Array)
// clang-format on
