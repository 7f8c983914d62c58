/*
 * Turns a text into a square image in two steps. generateQRCodeData encodes the UTF-8 bytes into a
 * matrix of dark and light modules, and generateQRCode scales that matrix by a whole number of
 * pixels and paints it. No state is kept between calls, and failures come back as false or a null
 * image.
 */
#include "common/QRCodeGenerator.h"

#include <QDebug>
#include <QPainter>

#include <qrcodegen/qrcodegen.hpp>

QRCodeGenerator::QRCodeGenerator(QObject *parent)
    : QObject(parent)
{
}

bool QRCodeGenerator::generateQRCodeData(const QString &text, QVector<QVector<bool>> &matrix)
{
    const QByteArray utf8 = text.toUtf8();
    try {
        // MEDIUM is a minimum: encodeText raises the correction level when the symbol size stays
        // the same.
        const qrcodegen::QrCode code =
            qrcodegen::QrCode::encodeText(utf8.constData(), qrcodegen::QrCode::Ecc::MEDIUM);
        const int n = code.getSize();
        matrix.resize(n);
        for (int y = 0; y < n; ++y) {
            QVector<bool> &row = matrix[y];
            row.resize(n);
            for (int x = 0; x < n; ++x)
                row[x] = code.getModule(x, y);
        }
        return true;
    } catch (const qrcodegen::data_too_long &e) {
        // Called from QML: an exception must not escape into the engine.
        qWarning().noquote() << QStringLiteral("QRCodeGenerator: text of %1 bytes is too long for a QR code: %2")
                                    .arg(utf8.size())
                                    .arg(QString::fromUtf8(e.what()));
        // The throw comes before the resize, so the matrix still holds whatever the caller passed
        // in.
        matrix.clear();
        return false;
    }
}

QImage QRCodeGenerator::generateQRCode(const QString &text, int imageSize, int margin)
{
    if (text.isEmpty())
        return QImage();

    QVector<QVector<bool>> matrix;
    if (!generateQRCodeData(text, matrix))
        return QImage();

    const int n = matrix.size();
    const int span = n + 2 * margin;
    // Rounds down: 21 modules with margin 4 span 29, so 300 pixels give scale 10 and side 290. A
    // negative margin can bring span to zero or below, hence the guard.
    const int scale = span > 0 ? imageSize / span : 0;
    if (scale <= 0)
        return QImage();
    const int side = span * scale;

    QImage image(side, side, QImage::Format_ARGB32);
    if (image.isNull()) {
        // Too large to allocate: painting into it would only log a warning per module.
        qWarning().noquote() << QStringLiteral("QRCodeGenerator: no memory for a %1x%1 image").arg(side);
        return QImage();
    }
    // A new QImage has uninitialised pixels; this also paints the margin and light modules.
    image.fill(Qt::white);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    for (int y = 0; y < n; ++y) {
        const QVector<bool> &row = matrix.at(y);
        for (int x = 0; x < n; ++x) {
            if (row.at(x))
                painter.drawRect((margin + x) * scale, (margin + y) * scale, scale, scale);
        }
    }
    painter.end();
    return image;
}
