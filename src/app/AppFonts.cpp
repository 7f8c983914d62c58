#include "app/AppFonts.h"

#include "common/LoggerThread.h"

#include <QFontDatabase>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtDebug>

#include <cstdio>

namespace {

QString fontPath(const QString &dir, const QString &stem)
{
    return QStringLiteral("%1/res/fonts/%2.ttf").arg(dir, stem);
}

// Start-up ends right after this: write the line through at once (no window shows it).
void reportFailure(const QString &path)
{
    const QString line = QStringLiteral("字体加载失败: %1").arg(path);
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    LoggerThread::instance()->logAndFlush(line);
}

}   // namespace

bool orv::registerFont(QQmlEngine *engine, const QString &dir, const QString &stem, const QString &property)
{
    const QString path = fontPath(dir, stem);
    const int id = QFontDatabase::addApplicationFont(path);
    if (id < 0) {
        reportFailure(path);
        return false;
    }
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    engine->rootContext()->setContextProperty(property, families.value(0));
    return true;
}

orv::AppFontSet orv::loadAppFonts(const QString &dir)
{
    // The 65 Medium row publishes under the regular name on purpose: the screens read
    // alibabaRegular as the medium weight.
    static const struct
    {
        const char *stem;
        const char *property;
    } fonts[] = {
        {"iconfont", "iconfont"},
        {"AlibabaPuHuiTi-2-55-Regular", "alibabaRegular"},
        {"AlibabaPuHuiTi-2-65-Medium", "alibabaRegular"},
        {"AlibabaPuHuiTi-2-85-Bold", "alibabaBold"},
    };
    // The database is filled with the system's fonts first: a font added to a database not yet
    // filled is read again, with every other added font, at the first text laid out (on the GUI
    // thread, where start-up waits for it).
    QFontDatabase filled;
    Q_UNUSED(filled)
    AppFontSet set;
    for (const auto &font : fonts) {
        const QString path = fontPath(dir, QString::fromLatin1(font.stem));
        const int id = QFontDatabase::addApplicationFont(path);
        if (id < 0) {
            set.failedPath = path;
            break;
        }
        set.properties.append({QString::fromLatin1(font.property), QFontDatabase::applicationFontFamilies(id).value(0)});
    }
    return set;
}

bool orv::publishAppFonts(QQmlEngine *engine, const AppFontSet &fonts)
{
    // the fonts that loaded before a failure are published, as registering one by one does
    for (const auto &property : fonts.properties)
        engine->rootContext()->setContextProperty(property.first, property.second);
    if (!fonts.failedPath.isEmpty()) {
        reportFailure(fonts.failedPath);
        return false;
    }
    return true;
}

bool orv::registerAppFonts(QQmlEngine *engine, const QString &dir)
{
    return publishAppFonts(engine, loadAppFonts(dir));
}
