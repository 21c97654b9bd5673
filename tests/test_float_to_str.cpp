// FloatToStr's general format: 15 significant digits, trailing zeros
// dropped, fixed or scientific notation, the given decimal separator.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "SysUtils.h"

namespace {

struct FormatCase {
  const char* What;
  double Value;
  const char* WithPoint;  // the expected text with '.' as the separator
};

float Widened(double value) { return static_cast<float>(value); }

const std::vector<FormatCase>& FormatCases() {
  static const std::vector<FormatCase> cases = {
      // Floats widened exactly show their single-precision error in full.
      {"12.1f", Widened(12.1), "12.1000003814697"},
      {"float nearest 1.1 x 12.1f", Widened(1.1 * double(Widened(12.1))), "13.3100004196167"},
      {"8.1f", Widened(8.1), "8.10000038146973"},
      {"float nearest 0.9 x 8.1f", Widened(0.9 * double(Widened(8.1))), "7.29000043869019"},
      {"3.97f", Widened(3.97), "3.97000002861023"},
      {"0.03f", 0.0300000011920929, "0.0300000011920929"},
      // Whole values have no separator; trailing zeros go.
      {"whole", 350.0, "350"},
      {"ten", 10.0, "10"},
      {"zero", 0.0, "0"},
      {"negative zero", -0.0, "0"},
      {"negative half", -10.5, "-10.5"},
      {"negative small", -0.25, "-0.25"},
      {"trailing zeros", 1.5, "1.5"},
      // Rounding to 15 digits, with a carry into a new digit.
      {"carry to ten", 9.99999999999999999, "10"},
      {"carry into 16 integer digits", 999999999999999.9, "1E15"},
      {"sixteenth digit rounds", 0.1234567890123456, "0.123456789012346"},
      {"one third", 1.0 / 3.0, "0.333333333333333"},
      // Fixed notation up to 15 integer digits and down to 0.00001.
      {"15 integer digits", 999999999999999.0, "999999999999999"},
      {"1E14", 1e14, "100000000000000"},
      {"1E15", 1e15, "1E15"},
      {"smallest fixed", 0.00001, "0.00001"},
      {"small fixed", 0.000123, "0.000123"},
      // Scientific notation: no plus sign, no leading zeros in the exponent.
      {"below 0.00001", 0.0000099, "9.9E-6"},
      {"3.5E-9", 3.5e-9, "3.5E-9"},
      {"just above 0.00001", 0.000015, "0.000015"},
      {"1.5E-6", 0.0000015, "1.5E-6"},
      {"negative large", -2e20, "-2E20"},
      {"large with fraction", 1.25e17, "1.25E17"},
      {"three-digit exponent", 1e100, "1E100"},
      {"tiny", 5e-324, "4.94065645841247E-324"},
      {"largest double", std::numeric_limits<double>::max(), "1.79769313486232E308"},
      // Special values.
      {"NaN", std::numeric_limits<double>::quiet_NaN(), "NAN"},
      {"infinity", std::numeric_limits<double>::infinity(), "INF"},
      {"negative infinity", -std::numeric_limits<double>::infinity(), "-INF"},
  };
  return cases;
}

std::string WithSeparator(std::string text, char separator) {
  std::replace(text.begin(), text.end(), '.', separator);
  return text;
}

TEST(FloatToStr, FormatsEachValueWithEitherSeparator) {
  for (const FormatCase& c : FormatCases()) {
    SCOPED_TRACE(c.What);
    EXPECT_EQ(FloatToStrSep(c.Value, '.'), c.WithPoint);
    EXPECT_EQ(FloatToStrSep(c.Value, ','), WithSeparator(c.WithPoint, ','));
  }
}

TEST(FloatToStr, ScientificMantissaUsesTheSeparator) {
  EXPECT_EQ(FloatToStrSep(1.5e-7, ','), "1,5E-7");
  EXPECT_EQ(FloatToStrSep(-6.25e30, ','), "-6,25E30");
}

TEST(FloatToStr, ReadingTheSeparatorLeavesTheProgramsLocaleAlone) {
  const std::string before = std::setlocale(LC_ALL, nullptr);
  const char separator = DecimalSeparator();
  EXPECT_EQ(std::setlocale(LC_ALL, nullptr), before);
  // Whatever the user's locale, the separator is the one FloatToStr uses.
  EXPECT_EQ(FloatToStr(-10.5), std::string("-10") + separator + "5");
  // The C locale's own formatting is untouched: printf still writes a point.
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%.1f", 2.5);
  EXPECT_STREQ(buffer, "2.5");
}

}  // namespace
