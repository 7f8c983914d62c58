#pragma once

// Money and quantities are kept as doubles, unrounded, as the server and the line models give
// them. What a person reads, on screen or on a receipt, is rounded here, on the decimal value,
// half away from zero: 0.35 x 39.90 is 13.965 and shows 13.97, although its double lies just
// below 13.965. A line's amount is rounded once (lineMoney) and a total is the sum of the rounded
// lines, on screen and on paper alike, so the lines a guest adds up make the total under them.
// src/js/Figures.js is the same rule for QML (tst_module2models compares the two).

#include <QString>

namespace orv {

constexpr int kMoneyPlaces = 2;
constexpr int kQtyPlaces = 3;

// `value` rounded to `places` decimals on its decimal value (its first 15 significant digits,
// which drop the binary noise of a sum or product), half away from zero.
double roundDecimal(double value, int places);

inline double roundMoney(double value) { return roundDecimal(value, kMoneyPlaces); }
inline double roundQty(double value) { return roundDecimal(value, kQtyPlaces); }
// A line's amount as it is shown and summed: quantity times price, rounded once to the cent.
inline double lineMoney(double qty, double price)
{
    return roundMoney(qty * price);
}

// Two decimals: "13.97".
QString moneyText(double value);
// Money in its short form where that holds every cent: "88", "12.5", "12345.67" (rounded to the
// cent, trailing zeros dropped, never in exponent form).
QString moneyShortText(double value);
// At most three decimals, without trailing zeros and never in exponent form: "2", "1.05", "0.355".
QString qtyText(double value);

}   // namespace orv
