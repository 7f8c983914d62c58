#pragma once

#include <QString>
#include <QVector>

#include <thread>

class QQmlEngine;

namespace orv {

// Hands "<dir>/res/fonts" to the system's font configuration where there is one (fontconfig):
// it keeps what it reads of the files in its cache, so that later starts do not read the large
// files again. Only before the font database is first used, which lists the fonts known then.
// Any thread; does nothing on systems without fontconfig.
void addAppFontFolder(const QString &dir);

// addAppFontFolder() for the folder beside the running program, on a thread of its own from
// construction: main starts it first and waits for it before anything uses a font.
class AppFontFolder
{
public:
    AppFontFolder();
    ~AppFontFolder();
    AppFontFolder(const AppFontFolder &) = delete;
    AppFontFolder &operator=(const AppFontFolder &) = delete;
    void wait();

private:
    std::thread m_thread;
};

// The program's four fonts in the font database, not yet published: the folder's when
// addAppFontFolder() came first, else each file added to the application's fonts. On any thread
// (the font database is thread-safe), so that main can do the rest of its start meanwhile. Stops
// at the first font that fails.
struct AppFontSet
{
    QString failedPath;                             // empty when every font was added
    QVector<QPair<QString, QString>> properties;    // context property, family, in order
};
AppFontSet loadAppFonts(const QString &dir);

// Publishes what loadAppFonts() added as root-context properties (on the engine's thread);
// false, with the log line naming the file, when a font failed.
bool publishAppFonts(QQmlEngine *engine, const AppFontSet &fonts);

// The program's four fonts, in order; false as soon as one fails.
bool registerAppFonts(QQmlEngine *engine, const QString &dir);

}   // namespace orv
