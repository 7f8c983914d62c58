#include "app/SpeechEngine.h"

#include <QTextToSpeech>
#include <QVoice>
#include <QtDebug>

namespace {

// Qt's engine behind the queue's interface. Several say() calls in a row would cut each other
// short (speech-dispatcher and flite drop what is being said), so texts said while the engine
// speaks wait here and go out one by one as it becomes ready again.
class QtSpeechEngine final : public SpeechEngine
{
public:
    explicit QtSpeechEngine(const QString &engine)
        : m_tts(new QTextToSpeech(engine))
    {
        QObject::connect(m_tts.get(), &QTextToSpeech::stateChanged, m_tts.get(),
                         [this](QTextToSpeech::State state) {
                             if (state == QTextToSpeech::Ready && !m_waiting.isEmpty())
                                 m_tts->say(m_waiting.takeFirst());
                         });
    }

    bool isReady() const override { return m_tts->state() == QTextToSpeech::Ready && m_waiting.isEmpty(); }

    void say(const QString &text) override
    {
        if (m_tts->state() == QTextToSpeech::Ready && m_waiting.isEmpty())
            m_tts->say(text);
        else
            m_waiting.append(text);
    }

    QVector<QLocale> availableLocales() const override { return m_tts->availableLocales(); }
    void setLocale(const QLocale &locale) override { m_tts->setLocale(locale); }

    QStringList availableVoices() const override
    {
        QStringList names;
        const QVector<QVoice> voices = m_tts->availableVoices();
        for (const QVoice &voice : voices)
            names.append(voice.name());
        return names;
    }

    void setVoice(const QString &name) override
    {
        const QVector<QVoice> voices = m_tts->availableVoices();
        for (const QVoice &voice : voices) {
            if (voice.name() == name) {
                m_tts->setVoice(voice);
                return;
            }
        }
    }

    void setRate(double rate) override { m_tts->setRate(rate); }
    void setVolume(double volume) override { m_tts->setVolume(volume); }

private:
    std::unique_ptr<QTextToSpeech> m_tts;
    QStringList m_waiting;
};

}   // namespace

QStringList speechEngineOrder(const QStringList &available)
{
#ifdef Q_OS_WIN
    const QStringList preferred{QStringLiteral("sapi")};
#else
    const QStringList preferred{QStringLiteral("speechd"), QStringLiteral("flite")};
#endif
    QStringList order;
    for (const QString &name : preferred) {
        if (available.contains(name))
            order.append(name);
    }
    return order;
}

std::unique_ptr<SpeechEngine> chooseSpeechEngine(const QStringList &order, const SpeechEngineFactory &make)
{
    // An installed plugin is no working engine: speech-dispatcher's plugin without its daemon
    // stays in its error state and would drop every announcement.
    for (const QString &name : order) {
        std::unique_ptr<SpeechEngine> engine = make(name);
        if (engine && engine->isReady()) {
            qInfo().noquote() << "语音引擎:" << name;
            return engine;
        }
    }
    qWarning() << "没有可用的语音引擎，语音播报不可用";
    return nullptr;
}

std::unique_ptr<SpeechEngine> createQtSpeechEngine(const QString &name)
{
    return std::make_unique<QtSpeechEngine>(name);
}

std::unique_ptr<SpeechEngine> createSystemSpeechEngine()
{
    return chooseSpeechEngine(speechEngineOrder(QTextToSpeech::availableEngines()), createQtSpeechEngine);
}
