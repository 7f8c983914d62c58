#include "app/AppFonts.h"

#include "common/LogHandler.h"
#include "common/LoggerThread.h"

#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtDebug>

#include <cstdio>

#ifdef ORVANE_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace {

QString fontFolder(const QString &dir)
{
    return dir + QStringLiteral("/res/fonts");
}

QString fontPath(const QString &dir, const QString &stem)
{
    return QStringLiteral("%1/%2.ttf").arg(fontFolder(dir), stem);
}

// The family of the first face of `path` when fontconfig took the file from the program's
// folder; empty otherwise.
QString folderFamily(const QString &path)
{
#ifdef ORVANE_HAVE_FONTCONFIG
    const QString wanted = QFileInfo(path).canonicalFilePath();
    if (wanted.isEmpty())
        return {};
    const FcFontSet *set = FcConfigGetFonts(nullptr, FcSetApplication);
    for (int i = 0; set && i < set->nfont; ++i) {
        FcChar8 *file = nullptr;
        FcChar8 *family = nullptr;
        int index = -1;
        if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch
            || FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index) != FcResultMatch || index != 0
            || FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch)
            continue;
        if (QFileInfo(QFile::decodeName(reinterpret_cast<const char *>(file))).canonicalFilePath() == wanted)
            return QString::fromUtf8(reinterpret_cast<const char *>(family));
    }
#else
    Q_UNUSED(path)
#endif
    return {};
}

// Start-up ends right after this: write the line through at once (no window shows it).
void reportFailure(const QString &path)
{
    const QString line = QStringLiteral("字体加载失败: %1").arg(path);
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    LoggerThread::instance()->logAndFlush(stampedLine(QtCriticalMsg, line));
}

}   // namespace

void orv::addAppFontFolder(const QString &dir)
{
#ifdef ORVANE_HAVE_FONTCONFIG
    // A folder that is missing adds nothing; loadAppFonts() then names the first missing file.
    FcConfigAppFontAddDir(nullptr, reinterpret_cast<const FcChar8 *>(QFile::encodeName(fontFolder(dir)).constData()));
#else
    Q_UNUSED(dir)
#endif
}

orv::AppFontFolder::AppFontFolder()
{
#ifdef ORVANE_HAVE_FONTCONFIG
    // QCoreApplication, which knows the program's folder, does not exist yet
    m_thread = std::thread([] { addAppFontFolder(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath()); });
#endif
}

orv::AppFontFolder::~AppFontFolder()
{
    wait();
}

void orv::AppFontFolder::wait()
{
    if (m_thread.joinable())
        m_thread.join();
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
    // The database is filled first, with the folder's fonts when fontconfig has them: a font added
    // to a database not yet filled is read again, with every other added font, at the first text
    // laid out (on the GUI thread, where start-up waits for it).
    const QFontDatabase filled;
    AppFontSet set;
    for (const auto &font : fonts) {
        const QString path = fontPath(dir, QString::fromLatin1(font.stem));
        QString family = folderFamily(path);
        if (family.isEmpty() || !filled.hasFamily(family)) {
            const int id = QFontDatabase::addApplicationFont(path);
            if (id < 0) {
                set.failedPath = path;
                break;
            }
            family = QFontDatabase::applicationFontFamilies(id).value(0);
        }
        set.properties.append({QString::fromLatin1(font.property), family});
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
