// The price notation kept with the home.
#include "maintenance/price_notation_setting.h"

#include <string>

namespace tw {

// Reads, chooses and stores the price notation in the home settings, falling back to fractions
// when no known word is found.
PriceNotation home_price_notation(const HomeSettings& settings) {
    PriceNotation notation = PriceNotation::fractions;
    if (!parse_price_notation(settings.get(PRICES_SETTING), notation)) return PriceNotation::fractions;
    return notation;
}

PriceNotation start_up_price_notation(std::string_view command_line) {
    PriceNotation notation = PriceNotation::fractions;
    if (parse_price_notation(command_line, notation)) return notation;
    HomeSettings settings;
    if (!load_home_settings(settings)) return PriceNotation::fractions;
    return home_price_notation(settings);
}

bool save_home_price_notation(PriceNotation notation) {
    HomeSettings settings;
    // Saving after a failed load would write settings that lack the file's other lines, so it
    // stops here.
    if (!load_home_settings(settings)) return false;
    settings.set(PRICES_SETTING, price_notation_name(notation));
    return save_home_settings(settings);
}

}  // namespace tw
