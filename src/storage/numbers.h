#pragma once
// Numbers as every layer converts them: a double truncated toward zero into an int, the
// way the ratings, the scales and the report columns take their whole parts.
namespace tw {

// Truncates toward zero into an int; NaN gives 0, values beyond the int range saturate.
int truncate_int(double value);

}  // namespace tw
