#pragma once
// Pieces the database maintenance screens share: their frames and labels in the colour
// scheme, values echoed in the field display pair, rectangles cleared in the screen
// pair, a date moved back to a trading day step by step in its field, and the notices
// of a change that could not be made.
#include <initializer_list>
#include <string>

#include "storage/calendar.h"
#include "tui/fields.h"

namespace tw {

// Messages of the maintenance screens.
constexpr int MESSAGE_NO_SECURITY_LIST = 22;
constexpr int MESSAGE_FILES_UNCHANGED = 200;       // a file could not be read or written
constexpr int MESSAGE_PRICE_FILE_EXISTS = 201;     // the new ticker already has a price file
constexpr int MESSAGE_LIST_NOT_OPENED = 202;       // a keyed list could not be opened
constexpr int MESSAGE_HEADER_NOT_REWRITTEN = 203;  // the list changed, a price file header not
constexpr int MESSAGE_FILE_NOT_DELETED = 210;      // a record deleted, a file of it not
constexpr int MESSAGE_VOLUME_TOO_LARGE = 250;      // a typed volume beyond PRICE_VOLUME_MAX
constexpr int MESSAGE_SPLIT_VOLUMES_CUT = 251;     // a split volume held at PRICE_VOLUME_MAX

// Clears the screen in the screen pair and draws a style-3 box with its title.
void draw_maintenance_box(int top, int bottom, int left, int right, const char* title);
// Text in the screen pair / in the field display pair.
void maintenance_label(int row, int column, const char* text);
void maintenance_echo(int row, int column, const char* text);
// Clears rows top..bottom, columns left..right in the screen pair.
void maintenance_clear(int top, int left, int bottom, int right);
// Moves a day back to a trading day, showing each day passed in the field. The day
// reached.
DayNumber settle_on_trading_day(const FieldSpec& field, DayNumber day);
// Why a day typed into a date field is refused, said in full ("12/21/26 is after the
// market date 12/19/26."); empty when it is taken. A day before `first` is before the
// file's first date, one after `last` after what `last_is` names ("the market date",
// "the file's last date"); with `trading_only` a weekend or a holiday is refused too.
std::string day_refusal(DayNumber day, DayNumber first, DayNumber last, const char* last_is, bool trading_only);

}  // namespace tw

namespace tw {

// How the edit of one field of a step-by-step screen ended.
enum class StepKey { next, back, leave };
// Edits the field starting from `initial`: Esc leaves, Up goes back one field, any other
// key that ends the edit goes on. The text is in field.result.
StepKey edit_step(FieldSpec& field, const char* initial);
// Fields that start with one or more texts (the confirmations start with "N").
// One field of a step screen: its row and its layout.
struct StepField {
    int row;
    FormField field;
};
void setup_step_fields(FieldSpec* fields, const StepField* rows, int count);

struct StepLabel {
    int row, column;
    const char* text;
};
// The start of a step-by-step screen: the fields set up and given their buffers, the box
// (rows 1 to `bottom`, columns 5 to 75) with its title, and the labels.
void start_step_screen(FieldSpec* fields, const StepField* rows, int count, int bottom, const char* title,
                       std::initializer_list<StepLabel> labels);
// Its end: the field buffers released and the display's normal cursor shown again.
void end_step_screen(FieldSpec* fields, int count);

// Opens the security list for a screen that changes it: message 22 when the data path
// has no security list, message 202 when it cannot be opened. true when it is open.
bool open_security_list_for_change(const std::string& data_path);

}  // namespace tw
