#include "app/AppFonts.h"

#include "common/LoggerThread.h"

#include <QFontDatabase>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtDebug>

#include <cstdio>

bool orv::registerFont(QQmlEngine *engine, const QString &dir, const QString &stem, const QString &property)
{
    const QString path = QStringLiteral("%1/res/fonts/%2.ttf").arg(dir, stem);
    const int id = QFontDatabase::addApplicationFont(path);
    if (id < 0) {
        // Start-up ends right after this: write the line through at once (no window shows it).
        const QString line = QStringLiteral("字体加载失败: %1").arg(path);
        std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
        LoggerThread::instance()->logAndFlush(line);
        return false;
    }
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    engine->rootContext()->setContextProperty(property, families.value(0));
    return true;
}

bool orv::registerAppFonts(QQmlEngine *engine, const QString &dir)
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
    for (const auto &font : fonts) {
        if (!registerFont(engine, dir, QString::fromLatin1(font.stem), QString::fromLatin1(font.property)))
            return false;
    }
    return true;
}
