#pragma once
// The Modify Holidays screen: the ten dates of the exchange holiday table, edited in
// memory; the System Parameters screen saves them when it is left.
namespace tw {

// Runs the screen on holiday_table. Returns 0.
int modify_holidays();

}  // namespace tw
