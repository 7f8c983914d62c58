#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

class QObject;

// What the speech queue needs of a text-to-speech engine. The program uses Qt's engine
// (QtSpeechEngine); tests use a recording double.
class SpeechEngine
{
public:
    virtual ~SpeechEngine() = default;

    // True when the engine can take the next text at once.
    virtual bool isReady() const = 0;
    virtual void say(const QString &text) = 0;

    virtual QVector<QLocale> availableLocales() const = 0;
    virtual void setLocale(const QLocale &locale) = 0;
    // Voice names of the locale now selected.
    virtual QStringList availableVoices() const = 0;
    virtual void setVoice(const QString &name) = 0;
    virtual void setRate(double rate) = 0;
    virtual void setVolume(double volume) = 0;
};

// Qt's text-to-speech on the platform's engine: "sapi" on Windows; elsewhere speech-dispatcher
// when its plugin is installed, else flite. Null (with a warning) when none is available.
std::unique_ptr<SpeechEngine> createSystemSpeechEngine();

// The engine plugin createSystemSpeechEngine() picks from `available`; empty when none fits.
QString pickSpeechEngine(const QStringList &available);

// Builds a fresh engine for each user that speaks or lists voices (the controller's queue, the
// settings screen). By default createSystemSpeechEngine; tests put a recording engine here.
using SpeechEngineFactory = std::function<std::unique_ptr<SpeechEngine>()>;

// A new engine from the factory in place; null when none is available.
std::unique_ptr<SpeechEngine> makeSpeechEngine();
// Replaces the factory; an empty one brings the system's engine back.
void setSpeechEngineFactory(SpeechEngineFactory factory);
