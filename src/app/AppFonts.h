#pragma once

#include <QString>

class QQmlEngine;

namespace orv {

// Adds "<dir>/res/fonts/<stem>.ttf" to the application's fonts and publishes its first family
// as the root-context property `property`. False (and a log line naming the file) when the
// file cannot be loaded.
bool registerFont(QQmlEngine *engine, const QString &dir, const QString &stem, const QString &property);

// The program's four fonts, in order; false as soon as one fails.
bool registerAppFonts(QQmlEngine *engine, const QString &dir);

}   // namespace orv
