// The camera's sums: a committed field plus a drag's share, evaluated in
// double and rounded to a field, as every reader of the camera takes them.
// Internal to the framework (not installed).
#pragma once

// The sum of two fields, evaluated in double and rounded to a field.
inline float Sum(float a, float b) { return static_cast<float>(static_cast<double>(a) + b); }
