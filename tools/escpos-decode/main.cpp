// escpos-decode: prints the receipts in captured ESC/POS bytes (a receipt file written by the
// printer library, or standard input) as readable lines, one per printed line: "WxH|text|" with
// the character magnification, "" for a bare line feed, "<cut>" where the paper is cut.
#include "EscPosDecoder.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList files = app.arguments().mid(1);
    QTextStream out(stdout);
    out.setCodec("UTF-8");
    QTextStream err(stderr);

    if (files.contains(QStringLiteral("-h")) || files.contains(QStringLiteral("--help"))) {
        out << "usage: escpos-decode [file ...]   (no file or \"-\": standard input)\n";
        return 0;
    }
    if (files.isEmpty())
        files << QStringLiteral("-");

    int rc = 0;
    for (const QString &name : qAsConst(files)) {
        QFile file;
        const bool opened = name == QLatin1String("-") ? file.open(stdin, QIODevice::ReadOnly)
                                                        : (file.setFileName(name), file.open(QIODevice::ReadOnly));
        if (!opened) {
            err << "escpos-decode: cannot read " << name << ": " << file.errorString() << "\n";
            rc = 1;
            continue;
        }
        if (files.size() > 1)
            out << "==> " << name << " <==\n";
        out << orvtest::decodeEscPosText(file.readAll());
    }
    return rc;
}
