// The program loads its QML, scripts and images from the compiled-in resource file only, so a file
// that exists in the tree but is missing from resources.qrc fails at run time, on the first screen
// that needs it. Catch that here.
#include <QDirIterator>
#include <QFile>
#include <QSet>
#include <QXmlStreamReader>
#include <QtTest>

class TestResources : public QObject
{
    Q_OBJECT

private slots:
    void everyUiFileIsCompiledIn()
    {
        const QString srcDir = QStringLiteral(ORVANE_SOURCE_DIR "/src");
        QFile qrc(srcDir + QStringLiteral("/resources.qrc"));
        QVERIFY2(qrc.open(QIODevice::ReadOnly), qPrintable(qrc.fileName()));

        QSet<QString> listed;
        QXmlStreamReader xml(&qrc);
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("file"))
                listed.insert(xml.readElementText());
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));

        QStringList missing;
        for (const char *folder : {"qml", "js", "images"}) {
            QDirIterator it(srcDir + QLatin1Char('/') + QLatin1String(folder), QDir::Files,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString relative = it.next().mid(srcDir.size() + 1);
                if (!listed.contains(relative))
                    missing << relative;
            }
        }
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("not in resources.qrc: ") + missing.join(", ")));

        for (const QString &file : qAsConst(listed))
            QVERIFY2(QFile::exists(srcDir + QLatin1Char('/') + file), qPrintable(file + " is listed but missing"));
    }
};

QTEST_GUILESS_MAIN(TestResources)

#include "tst_resources.moc"
