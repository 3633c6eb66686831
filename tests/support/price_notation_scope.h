#pragma once
// Installs a price notation for the life of a scope and puts fractions (the default)
// back after it, so a test in decimal notation leaves the next test in fractions.
#include "tui/price_text.h"

namespace tw::testing {

struct NotationScope {
    explicit NotationScope(PriceNotation notation) { install_price_notation(notation); }
    ~NotationScope() { install_price_notation(PriceNotation::fractions); }
    NotationScope(const NotationScope&) = delete;
    NotationScope& operator=(const NotationScope&) = delete;
};

}  // namespace tw::testing
