// Text forms of floats. All take the shortest digits that read back as the same value,
// in the value's own precision.
#pragma once

#include <string>

namespace velmoran {

// Display form: never an exponent, "1" for 1.0, "-0", "NaN", "inf", "-inf".
void append_float_display(std::string& out, double value);
void append_float_display(std::string& out, float value);
std::string float_display(double value);
std::string float_display(float value);

// Debug form: at least one fraction digit ("1.0", "-0.0"), exponent form ("1e16", "1e-5")
// at and above 1e16 and below 1e-4.
void append_float_debug(std::string& out, double value);
void append_float_debug(std::string& out, float value);
std::string float_debug(double value);
std::string float_debug(float value);

// The form a JSON writer gives a double ("1.0", "1e16", "1.5e-7"); JSON has no text for
// non-finite values, so they are written as "null".
void append_float_json(std::string& out, double value);

}  // namespace velmoran
