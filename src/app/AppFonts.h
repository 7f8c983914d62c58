#pragma once

#include <QString>
#include <QVector>

class QQmlEngine;

namespace orv {

// Adds "<dir>/res/fonts/<stem>.ttf" to the application's fonts and publishes its first family
// as the root-context property `property`. False (and a log line naming the file) when the
// file cannot be loaded.
bool registerFont(QQmlEngine *engine, const QString &dir, const QString &stem, const QString &property);

// The program's four fonts added to the application's fonts, not yet published: on any thread
// (the font database is thread-safe), so that main can read the large files while it does the
// rest of its start. Stops at the first font that fails.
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
