// The program loads its QML, scripts and images from compiled-in resource files only, so a file that
// exists in the tree but is in no resource file fails at run time, on the first screen that needs it.
// The tree's resource files are src/resources.qrc and one per screen group (src/qml/ModuleN/*.qrc,
// prefix "/qml/ModuleN"). This test is built like the program (the shared file plus every screen
// group's), so it also sees whether each listed file really is compiled in.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

struct Listed
{
    QString qrc;        // the resource file, relative to src
    QString tree;       // the listed file, relative to src
    QString resource;   // its path inside the program, without ":/"
};

const QString kSrc = QStringLiteral(ORVANE_SOURCE_DIR "/src");

QString relativeToSrc(const QString &path)
{
    return QDir(kSrc).relativeFilePath(QDir::cleanPath(path));
}

}   // namespace

class TestResources : public QObject
{
    Q_OBJECT

    QList<Listed> m_listed;

private slots:
    void initTestCase()
    {
        QStringList qrcFiles{kSrc + QStringLiteral("/resources.qrc")};
        QDirIterator it(kSrc + QStringLiteral("/qml"), {QStringLiteral("*.qrc")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            qrcFiles << it.next();

        for (const QString &path : qAsConst(qrcFiles)) {
            QFile qrc(path);
            QVERIFY2(qrc.open(QIODevice::ReadOnly), qPrintable(path));
            const QString dir = QFileInfo(path).absolutePath();
            QString prefix;
            QXmlStreamReader xml(&qrc);
            while (!xml.atEnd()) {
                if (xml.readNext() != QXmlStreamReader::StartElement)
                    continue;
                if (xml.name() == QLatin1String("qresource")) {
                    prefix = xml.attributes().value(QStringLiteral("prefix")).toString();
                } else if (xml.name() == QLatin1String("file")) {
                    const QString file = xml.readElementText();
                    const QString resource =
                        QDir::cleanPath(QStringLiteral("/") + prefix + QStringLiteral("/") + file).mid(1);
                    m_listed.append(
                        {relativeToSrc(path), relativeToSrc(dir + QLatin1Char('/') + file), resource});
                }
            }
            QVERIFY2(!xml.hasError(), qPrintable(path + ": " + xml.errorString()));
        }
        QVERIFY(!m_listed.isEmpty());
    }

    void everyUiFileIsListed()
    {
        QSet<QString> listed;
        for (const Listed &entry : qAsConst(m_listed))
            listed.insert(entry.tree);

        QStringList missing;
        for (const char *folder : {"qml", "js", "images"}) {
            QDirIterator it(kSrc + QLatin1Char('/') + QLatin1String(folder), QDir::Files,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString relative = relativeToSrc(it.next());
                if (!relative.endsWith(QLatin1String(".qrc")) && !listed.contains(relative))
                    missing << relative;
            }
        }
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("in no resource file: ") + missing.join(", ")));
    }

    // Each entry exists, sits in the program where it sits in the tree, is listed once, and a screen
    // group's file is listed by that group's own resource file, which lists nothing else.
    void entriesMirrorTheTree()
    {
        QHash<QString, QString> seen;
        static const QRegularExpression group(QStringLiteral("^qml/(Module\\d+)/"));
        for (const Listed &entry : qAsConst(m_listed)) {
            const QString where = entry.qrc + QStringLiteral(": ") + entry.tree;
            QVERIFY2(QFile::exists(kSrc + QLatin1Char('/') + entry.tree),
                     qPrintable(where + " is listed but missing"));
            QVERIFY2(!entry.tree.startsWith(QLatin1String("..")), qPrintable(where + " lies outside src"));
            QCOMPARE(entry.resource, entry.tree);
            QVERIFY2(!seen.contains(entry.resource),
                     qPrintable(where + " is listed in " + seen.value(entry.resource) + " too"));
            seen.insert(entry.resource, entry.qrc);

            const QRegularExpressionMatch fileGroup = group.match(entry.tree);
            const QRegularExpressionMatch qrcGroup = group.match(entry.qrc);
            QVERIFY2(fileGroup.hasMatch() == qrcGroup.hasMatch()
                         && fileGroup.captured(1) == qrcGroup.captured(1),
                     qPrintable(where + ": a screen group's files belong to its own resource file"));
        }
    }

    // A colour that two QML files draw comes from Theme, so a change of look is made once.
    void noColourCopiedBetweenFiles()
    {
        static const QRegularExpression literal(QStringLiteral("\"(#[0-9A-Fa-f]{6}(?:[0-9A-Fa-f]{2})?)\""));
        QHash<QString, QStringList> filesByColour;
        QDirIterator it(kSrc, {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString relative = relativeToSrc(path);
            if (relative == QLatin1String("qml/Components/Theme.qml"))
                continue;
            QFile file(path);
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
            QSet<QString> colours;
            QRegularExpressionMatchIterator found = literal.globalMatch(QString::fromUtf8(file.readAll()));
            while (found.hasNext())
                colours.insert(found.next().captured(1).toUpper());
            for (const QString &colour : qAsConst(colours))
                filesByColour[colour] << relative;
        }
        QStringList copied;
        for (auto i = filesByColour.cbegin(); i != filesByColour.cend(); ++i) {
            if (i.value().size() > 1)
                copied << i.key() + QStringLiteral(" in ") + i.value().join(QStringLiteral(", "));
        }
        QVERIFY2(copied.isEmpty(), qPrintable(QStringLiteral("take these from Theme: ") + copied.join("; ")));
    }

    void everyEntryIsCompiledIn()
    {
        QStringList absent;
        for (const Listed &entry : qAsConst(m_listed)) {
            if (!QFile::exists(QStringLiteral(":/") + entry.resource))
                absent << entry.qrc + QStringLiteral(": ") + entry.resource;
        }
        QVERIFY2(absent.isEmpty(), qPrintable(QStringLiteral("not compiled in: ") + absent.join(", ")));
    }
};

QTEST_GUILESS_MAIN(TestResources)

#include "tst_resources.moc"
