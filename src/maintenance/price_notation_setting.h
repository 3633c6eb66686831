#pragma once
// The home's price notation: the setting "prices" ("fractions" or "decimal") in the home's
// settings file, which the command line (--prices, TW_PRICES) overrides for one run. The
// start-up reads it once and installs it for the formatters; the System Parameters
// screen changes it.
#include <string_view>

#include "storage/home_settings.h"
#include "tui/price_text.h"

namespace tw {

constexpr const char* PRICES_SETTING = "prices";

// The home's notation; fractions when the setting is missing or holds another word.
PriceNotation home_price_notation(const HomeSettings& settings);
// The notation a run starts with: `command_line` ("fractions", "decimal") when given,
// else the home's (a settings file that cannot be read gives fractions).
PriceNotation start_up_price_notation(std::string_view command_line);
// Stores the notation in the home's settings file, keeping its other lines. false when the
// file cannot be read or written (it is then left as it was).
[[nodiscard]] bool save_home_price_notation(PriceNotation notation);

}  // namespace tw
