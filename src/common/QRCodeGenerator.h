#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <QVector>

// Paints the QR code of a text as a square black-on-white image. The module matrix comes from
// the qrcodegen library (medium error correction); the painting is ours.
class QRCodeGenerator : public QObject
{
    Q_OBJECT

public:
    explicit QRCodeGenerator(QObject *parent = nullptr);

    // imageSize is the largest edge allowed; the edge is a whole multiple of the modules plus
    // 2 * margin. Null image for an empty text, a too small size or a text too long to encode.
    Q_INVOKABLE QImage generateQRCode(const QString &text, int imageSize = 300, int margin = 4);

    // matrix[y][x], true = dark. False (and an empty matrix) when the text does not fit the
    // largest symbol.
    bool generateQRCodeData(const QString &text, QVector<QVector<bool>> &matrix);
};
