#pragma once

#include "app/SpeechEngine.h"

#include <QStringList>

#include <memory>

// A speech engine that records what it is told. `ready` decides what isReady() answers; with
// `busyAfterSay` set, every say() leaves the engine speaking until the test sets `ready` again.
struct SpeechRecord
{
    QStringList said;
    QString locale;
    QString voice;
    double rate = -2;
    double volume = -1;
    bool ready = true;
    bool busyAfterSay = false;
};

class RecordingSpeech final : public SpeechEngine
{
public:
    explicit RecordingSpeech(std::shared_ptr<SpeechRecord> record)
        : m_record(std::move(record))
    {
    }

    bool isReady() const override { return m_record->ready; }
    void say(const QString &text) override
    {
        m_record->said.append(text);
        if (m_record->busyAfterSay)
            m_record->ready = false;
    }
    QVector<QLocale> availableLocales() const override
    {
        return {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::Chinese, QLocale::China)};
    }
    void setLocale(const QLocale &locale) override { m_record->locale = locale.name(); }
    QStringList availableVoices() const override
    {
        return {QStringLiteral("male"), QStringLiteral("female")};
    }
    void setVoice(const QString &name) override { m_record->voice = name; }
    void setRate(double rate) override { m_record->rate = rate; }
    void setVolume(double volume) override { m_record->volume = volume; }

private:
    std::shared_ptr<SpeechRecord> m_record;
};
