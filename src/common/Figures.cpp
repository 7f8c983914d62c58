/*
 * Rounds doubles on their decimal text instead of their binary value and formats money and
 * quantities from the result. The text functions share roundDecimal() and the removal of a
 * negative zero.
 */
#include "common/Figures.h"

#include <QString>

#include <cmath>

double orv::roundDecimal(double value, int places)
{
    if (!std::isfinite(value) || value == 0)
        return value;
    // "d.dddddddddddddde±x": 15 significant digits, then scaled by 10^places on the text, so
    // the half is exact before it is rounded.
    const QString text = QString::number(std::fabs(value), 'e', 14);
    const int e = text.indexOf(QLatin1Char('e'));
    // 13.965 to 2 places: "1.39650000000000e+01" gives exponent 1 + 2 = 3, scaled is 1396.5,
    // rounded is 1397, and "1397e-2" reads 13.97.
    const int exponent = text.midRef(e + 1).toInt() + places;
    const double scaled = (text.left(e) + QLatin1Char('e') + QString::number(exponent)).toDouble();
    const double rounded = std::floor(scaled + 0.5);
    const double result = (QString::number(rounded, 'f', 0) + QStringLiteral("e-") + QString::number(places)).toDouble();
    return value < 0 ? -result : result;
}

// A value that rounds to nothing reads 0, not "-0.00".
static double unsignedZero(double rounded)
{
    return rounded == 0 ? 0.0 : rounded;
}

QString orv::moneyText(double value)
{
    return QString::number(unsignedZero(roundMoney(value)), 'f', kMoneyPlaces);
}

static QString withoutTrailingZeros(QString text)
{
    // Needs a text with a decimal point: "100.00" becomes "100", but a bare "100" would shrink to
    // "1".
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

QString orv::moneyShortText(double value)
{
    return withoutTrailingZeros(QString::number(unsignedZero(roundMoney(value)), 'f', kMoneyPlaces));
}

QString orv::qtyText(double value)
{
    return withoutTrailingZeros(QString::number(unsignedZero(roundQty(value)), 'f', kQtyPlaces));
}
