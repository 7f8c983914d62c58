#pragma once

// Money and quantities are kept as doubles, unrounded, as the server and the line models give
// them. What a person reads (screen or receipt) is rounded on the decimal value, half away from
// zero: 0.35 x 39.90 is 13.965 and shows 13.97, although its double lies just below 13.965.

namespace orv {

constexpr int kMoneyPlaces = 2;
constexpr int kQtyPlaces = 3;

// `value` rounded to `places` decimals on its decimal value (its first 15 significant digits,
// which drop the binary noise of a sum or product), half away from zero.
double roundDecimal(double value, int places);

inline double roundMoney(double value) { return roundDecimal(value, kMoneyPlaces); }
inline double roundQty(double value) { return roundDecimal(value, kQtyPlaces); }

}   // namespace orv
