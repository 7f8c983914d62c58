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

using SpeechEngineFactory = std::function<std::unique_ptr<SpeechEngine>(const QString &name)>;

// Qt's text-to-speech on the engine plugin `name` ("sapi", "speechd", "flite").
std::unique_ptr<SpeechEngine> createQtSpeechEngine(const QString &name);

// The engine plugins to try, in order, of those `available`: "sapi" on Windows; elsewhere
// speech-dispatcher, then flite.
QStringList speechEngineOrder(const QStringList &available);

// The first engine of `order` that is ready to speak once made, with one log line naming it;
// null with one warning when none is.
std::unique_ptr<SpeechEngine> chooseSpeechEngine(const QStringList &order, const SpeechEngineFactory &make);

// chooseSpeechEngine() over Qt's installed engine plugins.
std::unique_ptr<SpeechEngine> createSystemSpeechEngine();
