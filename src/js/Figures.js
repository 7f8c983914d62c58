.pragma library
// Money and quantities as a person reads them: rounded on the decimal value, half away from zero
// (0.35 x 39.90 = 13.965 shows 13.97; 0.35 + 0.7 shows 1.05), whatever binary noise the double
// carries. The models keep the unrounded values.

// `value` rounded to `places` decimals: its first 15 significant digits, scaled on the text so
// the half is exact, then rounded away from zero.
function round(value, places) {
    var v = Number(value);
    if (!isFinite(v) || v === 0)
        return v;
    var parts = Math.abs(v).toExponential(14).split("e");
    var scaled = Number(parts[0] + "e" + (Number(parts[1]) + places));
    var r = Number(Math.floor(scaled + 0.5) + "e-" + places);
    return v < 0 ? -r : r;
}

// Two decimals: "13.97".
function money(value) {
    return round(value, 2).toFixed(2);
}

// Money in its short form where that keeps every cent: "88", "12.5", "12345.67".
function moneyShort(value) {
    return String(round(value, 2));
}

// A line's amount as shown and summed: quantity times price, rounded once to the cent.
function lineMoney(qty, price) {
    return round(Number(qty) * Number(price), 2);
}

// Up to three decimals, without trailing zeros: "1.05", "2", "0.355".
function qty(value) {
    return String(round(value, 3));
}

// A line's quantity: two decimals, a third when the quantity has one ("2.00", "0.355").
function lineQty(value) {
    var text = round(value, 3).toFixed(3);
    return text.charAt(text.length - 1) === "0" ? text.slice(0, -1) : text;
}

// Said where a fraction was typed for a whole number.
var wholeOnly = "该项目按整数数量录入，请输入整数";

// A number typed where only a whole number belongs: {"value": n} for a whole number,
// {"refusal": words} for a fraction (refused with `refusal`, else wholeOnly, never cut to its
// whole part as parseInt would cut "2.5" to 2), {} for a text that is no number.
function typedWhole(text, refusal) {
    var t = text === undefined || text === null ? "" : String(text).trim();
    var n = t === "" ? NaN : Number(t);
    if (!isFinite(n))
        return {};
    if (n !== Math.floor(n))
        return { "refusal": refusal === undefined ? wholeOnly : refusal };
    return { "value": n };
}
