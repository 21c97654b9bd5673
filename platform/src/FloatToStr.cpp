// FloatToStr: the general number format of the status texts.
//
// std::to_chars rounds the value to 15 significant digits (correctly, with
// any carry into a new digit, as 9.9999999999999999 -> 1.00000000000000e+01);
// the digits and the decimal exponent are then laid out in fixed or
// scientific notation.
#include <langinfo.h>
#include <locale.h>

#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

#include "SysUtils.h"

namespace {

constexpr int SignificantDigits = 15;
// Fixed notation from 0.00001 up to 15 integer digits.
constexpr int SmallestFixedExponent = -5;
constexpr int LargestFixedExponent = SignificantDigits - 1;

// A positive value rounded to SignificantDigits: Digits[0].Digits[1...] x
// 10^Exponent, without trailing zeros (at least one digit).
struct TRoundedDecimal {
  std::string Digits;
  int Exponent = 0;
};

TRoundedDecimal RoundToSignificantDigits(double magnitude) {
  // "d.dddddddddddddde+XX": one digit, the point, 14 digits, the exponent.
  char buffer[32];
  const std::to_chars_result written =
      std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific, SignificantDigits - 1);
  const std::string_view text(buffer, static_cast<std::size_t>(written.ptr - buffer));
  const std::size_t e = text.find('e');

  TRoundedDecimal rounded;
  rounded.Digits.assign(1, text[0]);
  rounded.Digits.append(text.substr(2, e - 2));
  rounded.Digits.erase(rounded.Digits.find_last_not_of('0') + 1);

  const char* exponentBegin = text.data() + e + 1;
  if (*exponentBegin == '+') ++exponentBegin;  // from_chars takes no plus sign
  std::from_chars(exponentBegin, text.data() + text.size(), rounded.Exponent);
  return rounded;
}

std::string FixedNotation(const TRoundedDecimal& value, char separator) {
  const std::size_t digitCount = value.Digits.size();
  if (value.Exponent < 0) {
    return std::string("0") + separator + std::string(static_cast<std::size_t>(-value.Exponent - 1), '0') +
           value.Digits;
  }
  const std::size_t integerDigits = static_cast<std::size_t>(value.Exponent) + 1;
  if (digitCount <= integerDigits) return value.Digits + std::string(integerDigits - digitCount, '0');
  return value.Digits.substr(0, integerDigits) + separator + value.Digits.substr(integerDigits);
}

// 3.5E-9, 1E15: no plus sign and no leading zeros in the exponent.
std::string ScientificNotation(const TRoundedDecimal& value, char separator) {
  std::string text = value.Digits.substr(0, 1);
  if (value.Digits.size() > 1) text += separator + value.Digits.substr(1);
  return text + "E" + std::to_string(value.Exponent);
}

std::string FormatFinite(double value, char separator) {
  if (value == 0.0) return "0";  // -0 as well
  const TRoundedDecimal rounded = RoundToSignificantDigits(std::fabs(value));
  const bool fixed = rounded.Exponent >= SmallestFixedExponent && rounded.Exponent <= LargestFixedExponent;
  const std::string magnitude = fixed ? FixedNotation(rounded, separator) : ScientificNotation(rounded, separator);
  return std::signbit(value) ? "-" + magnitude : magnitude;
}

// The radix of the user's LC_NUMERIC locale, read without touching the
// program's C locale. A separator that is not a single ASCII character
// (a few locales use a multi-byte one) falls back to the point.
char ReadUserDecimalSeparator() {
  const locale_t user = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
  if (user == static_cast<locale_t>(nullptr)) return '.';
  const char* radix = nl_langinfo_l(RADIXCHAR, user);
  const bool singleAscii =
      radix != nullptr && radix[0] != '\0' && radix[1] == '\0' && static_cast<unsigned char>(radix[0]) < 0x80;
  const char separator = singleAscii ? radix[0] : '.';
  freelocale(user);
  return separator;
}

}  // namespace

std::string FloatToStrSep(double Value, char DecimalSeparator) {
  if (std::isnan(Value)) return "NAN";
  if (std::isinf(Value)) return Value > 0 ? "INF" : "-INF";
  return FormatFinite(Value, DecimalSeparator);
}

char DecimalSeparator() {
  static const char separator = ReadUserDecimalSeparator();
  return separator;
}

std::string FloatToStr(double Value) { return FloatToStrSep(Value, DecimalSeparator()); }
