#pragma once

#include "app/SpeechEngine.h"

#include <QMap>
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
    // What the engine offers when set: its locales, and the voices of each by QLocale::name()
    // ("" for the engine's default before any setLocale).
    QVector<QLocale> locales;
    QMap<QString, QStringList> voices;
    int created = 0;   // engines a factory made on this record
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
        if (!m_record->locales.isEmpty())
            return m_record->locales;
        return {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::Chinese, QLocale::China)};
    }
    void setLocale(const QLocale &locale) override { m_record->locale = locale.name(); }
    QStringList availableVoices() const override
    {
        if (!m_record->voices.isEmpty())
            return m_record->voices.value(m_record->locale);
        return {QStringLiteral("male"), QStringLiteral("female")};
    }
    void setVoice(const QString &name) override { m_record->voice = name; }
    void setRate(double rate) override { m_record->rate = rate; }
    void setVolume(double volume) override { m_record->volume = volume; }

private:
    std::shared_ptr<SpeechRecord> m_record;
};

// A factory for the speech seam: each engine it makes records into `record`.
inline SpeechEngineSource recordingSpeechFactory(std::shared_ptr<SpeechRecord> record)
{
    return [record] {
        ++record->created;
        return std::unique_ptr<SpeechEngine>(new RecordingSpeech(record));
    };
}
