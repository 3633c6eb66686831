// Number conversions.
#include "storage/numbers.h"

#include <cmath>
#include <limits>

namespace tw {

int truncate_int(double value) {
    // NaN fails both comparisons below and would otherwise reach the cast, which is undefined for
    // it.
    if (std::isnan(value)) return 0;
    if (value >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (value <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    // Only the fraction is lost here: -2.7 gives -2.
    return static_cast<int>(value);
}

}  // namespace tw
