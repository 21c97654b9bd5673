/// \file
/// The platform's exception class and number formatting.
#pragma once

#include <stdexcept>
#include <string>

/// The exception class of the platform: what the application's exception
/// display (TApplication::ShowException) shows.
class Exception : public std::exception {
 public:
  /// An exception with its message.
  /// \param Msg the message, as the user will read it
  explicit Exception(std::string Msg) : FMessage(std::move(Msg)) {}
  /// The message.
  /// \return the text given to the constructor
  const std::string& Message() const { return FMessage; }
  /// The message, for std::exception's readers.
  /// \return Message() as a C string, valid as long as the exception
  const char* what() const noexcept override { return FMessage.c_str(); }

 private:
  std::string FMessage;
};

/// Raised by TApplication::Initialize and window creation when there is no
/// display to open a window on, or no OpenGL for it. It is deliberately not an
/// Exception: a program cannot show it in a message box, so its entry reports
/// it on stderr and exits with a failure code.
class EPlatformUnavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// A number as text in the general format: 15 significant digits, trailing
/// zeros dropped, the user's decimal separator (LC_NUMERIC, read once).
/// Fixed notation for magnitudes from 0.00001 up to 15 integer digits;
/// scientific otherwise, as 3.5E-9 or 1E15 (mantissa without trailing zeros,
/// no plus sign, no leading zeros in the exponent).
/// \param Value any double
/// \return its text; NAN, INF and -INF for the special values
std::string FloatToStr(double Value);

/// FloatToStr with a given decimal separator: its pure core.
/// \param Value any double
/// \param DecimalSeparator the character between the integer and fraction
/// \return the text FloatToStr would give with that separator
std::string FloatToStrSep(double Value, char DecimalSeparator);

/// The decimal separator FloatToStr uses.
/// \return the user's (LC_NUMERIC) decimal point character, read once
char DecimalSeparator();
