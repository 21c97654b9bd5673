// The platform's exception class and number formatting.
#pragma once

#include <stdexcept>
#include <string>

// The exception class of the platform: what the application's exception
// display shows.
class Exception : public std::exception {
 public:
  explicit Exception(std::string Msg) : FMessage(std::move(Msg)) {}
  const std::string& Message() const { return FMessage; }
  const char* what() const noexcept override { return FMessage.c_str(); }

 private:
  std::string FMessage;
};

// Raised by TApplication::Initialize and window creation when there is no
// display to open a window on, or no OpenGL for it. It is deliberately not an
// Exception: a program cannot show it in a message box, so its entry reports
// it on stderr and exits with a failure code.
class EPlatformUnavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// General format: 15 significant digits, trailing zeros dropped, the user's
// decimal separator (LC_NUMERIC, read once). Fixed notation for magnitudes
// from 0.00001 up to 15 integer digits; scientific otherwise, as 3.5E-9 or
// 1E15 (mantissa without trailing zeros, no plus sign, no leading zeros in
// the exponent). NAN, INF and -INF for the special values.
std::string FloatToStr(double Value);

// The same with a given decimal separator: the pure core of FloatToStr.
std::string FloatToStrSep(double Value, char DecimalSeparator);

// The decimal separator FloatToStr uses.
char DecimalSeparator();
