// The Enter Transaction, Stop Loss Display and Current Portfolio screens.
#include "portfolio/portfolio_screen.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "portfolio/accounts.h"
#include "portfolio/transaction_file.h"
#include "portfolio/transaction_texts.h"
#include "storage/system_parameters.h"
#include "tui/colours.h"
#include "tui/fields.h"
#include "tui/list_window.h"
#include "tui/messages.h"
#include "tui/price_text.h"
#include "tui/screen.h"
#include "tui/windows.h"

namespace tw {

namespace {

// Runs the three portfolio screens as one form: an account prompt, a list of the account's
// transactions and an entry line below it. run() asks for accounts until none is chosen,
// work_on_account() opens the account's file, and cycle() repeats until it asks to leave. texts_
// holds the entry line as text, and entry_bytes_ the record behind it. List rows are drawn from
// read_bytes_ and read_key_, which must be filled first. A new transaction's number is reserved
// when it is offered and given back when the entry is abandoned.
constexpr int ENTRY_ROW = 21;
constexpr int MESSAGE_ROW = 23;
constexpr int LIST_FIRST_ROW = 5;
constexpr int LIST_ROWS = 13;
constexpr int PRICES_AS_OF_COLUMN = 70;

// The order is that of the ENTRY rows, and the values index fields_ and texts_. Left mostly moves
// by field - 1, so a new field also changes where the cursor goes.
enum EntryField { NUM, DATE, SIDE, OPEN_CLOSE, TICKER, QUANTITY, PRICE, AMOUNT, FEES, TOTAL, LINK, ENTRY_FIELDS };

// The price field brings its own editor (edit_price_field); its type here is not used.
const FormField ENTRY[ENTRY_FIELDS] = {
    {2, 5, FIELD_INTEGER, 0, 50, "Enter number of old transaction, press Enter for new, cursor keys, or ESC.",
     nullptr, "9999", "0"},
    {7, 9, FIELD_DATE, 0, 51, "Enter transaction date."},
    {16, 2, FIELD_CHOICE, 1, 52, "Enter code for (B)uy or (S)ell Short.", "BS"},
    {18, 2, FIELD_UPPER, 0, 53, "Enter code for (O)pen or (C)lose."},
    {20, 9, FIELD_TICKER, 1, 54, "Enter ticker symbol."},
    {29, 6, FIELD_INTEGER, 1, 55, "Enter quantity.", nullptr, "32767", "1"},
    {36, PRICE_FIELD_WIDTH, FIELD_ANY, 1, 56, "Enter price in decimals or fractions."},
    {48, 11, FIELD_MONEY, 0, 57, "Enter amount."},
    {59, 8, FIELD_MONEY, 0, 58, "Enter transaction fees or commission."},
    {68, 11, FIELD_MONEY, 0, 59, "Enter total amount."},
    {80, 3, FIELD_ANY, 0, 60, "Enter link to open transactions."},
};

// What a pass over the entry line tells work_on_account: start again at num, or close the file and
// return to the account prompt.
enum class CycleEnd { next_cycle, leave_account };

// A date text as a trading day: an incomplete text is the market date, and a weekend
// day or holiday moves back to the trading day before it.
DayNumber entry_date(const std::string& text, DayNumber market_date) {
    // A text of 5 characters, or one of 8 with a blank in it, counts as incomplete.
    const DayNumber d = text.size() < 8 || text.find(' ') != std::string::npos ? market_date
                                                                               : parse_date_text(text.c_str());
    return previous_trading_day_or_same(d);
}

int whole_number(const std::string& text, int low, int high) {
    const long v = std::strtol(text.c_str(), nullptr, 10);
    // A text without digits reads as 0 and is then raised to `low`: an empty quantity with the
    // range 1 to 32767 becomes 1, and 40000 becomes 32767.
    return static_cast<int>(v < low ? low : v > high ? high : v);
}

class PortfolioScreen {
public:
    PortfolioScreen(PortfolioMode mode, const std::string& data_path, DayNumber market_date)
        : mode_(mode), data_path_(data_path), market_(market_date) {}

    void run();

private:
    void draw_frame();
    void work_on_account();
    CycleEnd cycle();
    void edit(int field, int& flag, int& key);
    bool enter_on_num();
    void compute_amounts_now();
    void store();
    CycleEnd delete_transaction();
    void give_back_number();
    void fill_texts(const TransactionRecord& r);
    void show_text(int field);
    void scroll(bool forward, int steps);
    void draw_list_row(int row);

    PortfolioMode mode_;
    std::string data_path_;
    DayNumber market_;
    // A reference to the choice shared by the whole run, so an account picked here is the default
    // at the next prompt, also on another portfolio screen.
    AccountChoice& account_ = last_account_choice();
    FieldSpec fields_[ENTRY_FIELDS] = {};
    std::string texts_[ENTRY_FIELDS];
    TransactionFile file_;
    ListWindow window_;
    std::string read_key_;  // key of the record last read for the list
    uint8_t read_bytes_[TRANSACTION_RECORD_LENGTH] = {};
    uint8_t entry_bytes_[TRANSACTION_RECORD_LENGTH] = {};  // the transaction on the entry line
    bool new_transaction_ = false;
    // True while reserved_number_ is held for a transaction that is not stored yet.
    bool number_reserved_ = false;
    int reserved_number_ = 0;
    // The numbers compute_amounts_now() works from. store() does not use them; it reads the texts
    // again.
    double quantity_ = 0, price_ = 0, fees_ = 0;
    // The oldest price date among the rows drawn since the account was opened, starting from the
    // market date. Scrolling an old row away does not raise it again.
    DayNumber prices_as_of_ = 0;
};

void PortfolioScreen::draw_frame() {
    const ColourScheme& c = colour_scheme;
    const ColourPair& b = c.screen_box_border;
    clear_screen(c.screen.fg, c.screen.bg);
    draw_box(0, 2, 0, 79, 3, b.fg, b.bg, c.screen_box_title_fg, portfolio_title(mode_));
    write_at(1, 1, c.screen.fg, c.screen.bg, "account");
    write_at(3, 1, c.screen.fg, c.screen.bg, portfolio_heading(mode_));
    draw_box(4, 18, 0, 79, 3, b.fg, b.bg, c.screen_box_title_fg, "");
    write_at(19, 1, c.screen.fg, c.screen.bg, portfolio_heading(PortfolioMode::enter_transaction));
    draw_box(20, 22, 0, 79, 3, b.fg, b.bg, c.screen_box_title_fg, "");
}

void PortfolioScreen::run() {
    draw_frame();
    window_.first_row = LIST_FIRST_ROW;
    window_.row_count = LIST_ROWS;
    window_.separator_column = 0;
    window_.left_column = 2;
    window_.right_column = 78;
    window_.fill = colour_scheme.screen;
    window_.full_window_takes_earlier_key = false;
    // The window reads through this function and draws through draw_row, so the record passes
    // between the two in read_bytes_ and read_key_. The key changes only when a record was found.
    window_.read = [this](char command, std::string& key) {
        const bool found = command == 'G' ? file_.get(key, read_bytes_) : file_.walk(command, key, read_bytes_);
        if (found) read_key_ = key;
        return found;
    };
    window_.draw_row = [this](int row) { draw_list_row(row); };
    while (choose_account(data_path_, account_)) work_on_account();
}

void PortfolioScreen::draw_list_row(int row) {
    TransactionRecord r;
    decode_transaction(read_bytes_, r);
    draw_transaction_row(row, mode_, read_key_.c_str(), r, account_.settings, market_);
    if (r.price_date < prices_as_of_) prices_as_of_ = r.price_date;
    const ColourPair& pair = colour_scheme.field_display;
    write_at(1, PRICES_AS_OF_COLUMN, pair.fg, pair.bg, format_date_text(prices_as_of_));
}

void PortfolioScreen::work_on_account() {
    set_form_fields(fields_, ENTRY, ENTRY_FIELDS, ENTRY_ROW);
    allocate_fields(fields_, ENTRY_FIELDS);
    if (!file_.open(data_path_, account_.code)) {
        show_message(MSG_TRANSACTION_FILE_NOT_OPENED);
        release_fields(fields_, ENTRY_FIELDS);
        return;
    }
    number_reserved_ = false;
    prices_as_of_ = market_;
    const ColourPair& pair = colour_scheme.field_display;
    write_at(1, PRICES_AS_OF_COLUMN, pair.fg, pair.bg, format_date_text(prices_as_of_));
    window_first_page(window_);
    while (cycle() == CycleEnd::next_cycle) {}
    // Has to come before the close, as it may set the last number of the open file.
    give_back_number();
    file_.close();
    release_fields(fields_, ENTRY_FIELDS);
}

void PortfolioScreen::give_back_number() {
    if (!number_reserved_) return;
    // The last number goes down only when the reserved one is at the top. With 12 as the last,
    // reserving 13 raises it to 13 and giving back returns it to 12; a reserved 5 leaves 12 alone.
    if (reserved_number_ == file_.last_number()) file_.set_last_number(reserved_number_ - 1);
    number_reserved_ = false;
}

void PortfolioScreen::show_text(int field) {
    const ColourPair& pair = colour_scheme.field_display;
    const FieldSpec& f = fields_[field];
    if (field == AMOUNT || field == TOTAL) {
        // Worked-out amounts are shown as they are kept, right-aligned in 10.
        char text[16];
        std::snprintf(text, sizeof text, "%10s", texts_[field].c_str());
        write_at(ENTRY_ROW, f.column, pair.fg, pair.bg, text);
        return;
    }
    // The link has column 80, so 81 < 80 fails and it is not drawn; the other fields pass.
    if (f.column + 1 < 80) show_field_value(f, texts_[field].c_str());
}

void PortfolioScreen::edit(int field, int& flag, int& key) {
    FieldSpec& f = fields_[field];
    // At most width - 1 characters are copied over the zeros, so the text stays ended. The
    // quantity field of width 6 takes 5 characters.
    std::memset(f.initial, 0, f.width);
    std::memcpy(f.initial, texts_[field].data(),
                texts_[field].size() < f.width ? texts_[field].size() : f.width - 1u);
    if (field == PRICE) {
        // The price editor leaves its text in `initial`, while edit_field leaves it in `result`;
        // either way texts_ is up to date when edit() returns.
        edit_price_field(f, flag, key);
        texts_[field] = f.initial;
    } else {
        flag = edit_field(f, key);
        texts_[field] = f.result;
    }
}

void PortfolioScreen::fill_texts(const TransactionRecord& r) {
    char text[PRICE_TEXT_SIZE];
    texts_[DATE] = format_date_text(r.trade_date);
    texts_[SIDE] = std::string(1, r.side);
    texts_[OPEN_CLOSE] = std::string(1, r.open_close);
    texts_[TICKER] = r.ticker;
    texts_[QUANTITY] = std::to_string(r.quantity);
    // The stored ten-thousandths, so that the text gives back the same price when the
    // transaction is stored again.
    format_price_units(transaction_price_units(entry_bytes_, TRANSACTION_ENTRY_PRICE_OFFSET), text);
    texts_[PRICE] = text;
    auto money = [&](uint32_t hundredths, int most) {
        money_text(hundredths, most, text);
        return std::string(text);
    };
    // The limits of 10 and 7 are one below the field widths of 11 and 8 in ENTRY, which keeps room
    // for the ending zero in edit().
    texts_[AMOUNT] = money(r.amount, 10);
    texts_[FEES] = money(r.fees, 7);
    texts_[TOTAL] = money(r.total, 10);
    texts_[LINK] = std::to_string(r.link);
}

// Handles Enter on num. An empty text reserves a free number and starts a blank record; a number
// loads that transaction into the entry line. False keeps the cursor on num, either because the
// numbers are used up or because there is no such transaction.
bool PortfolioScreen::enter_on_num() {
    // A price_ of 0 keeps the quantity step from working out amounts until a price has been
    // entered in this entry.
    quantity_ = price_ = fees_ = 0;
    if (texts_[NUM].empty()) {
        // A number reserved earlier in this cycle (Left back to an emptied num) is given
        // back first, so that asking again offers the same number instead of skipping it.
        give_back_number();
        const int n = next_transaction_number(file_.last_number(), [this](int x) { return file_.contains(x); });
        if (n == 0) {
            show_message(MSG_TRANSACTION_NUMBERS_USED);
            return false;
        }
        number_reserved_ = true;
        reserved_number_ = n;
        // A free number below the last one leaves the file's last number as it is.
        if (n > file_.last_number()) file_.set_last_number(n);
        for (std::string& t : texts_) t.clear();
        texts_[NUM] = std::to_string(n);
        show_text(NUM);
        // store() builds the record on top of these bytes, so nothing of a transaction loaded
        // earlier may remain in them.
        std::memset(entry_bytes_, 0, sizeof entry_bytes_);
        new_transaction_ = true;
        return true;
    }
    // The number is written anew to match the keys made for new transactions: "007" looks up "7".
    const std::string key = std::to_string(whole_number(texts_[NUM], 0, LAST_TRANSACTION_NUMBER));
    if (!file_.get(key, entry_bytes_)) return false;
    give_back_number();
    TransactionRecord r;
    decode_transaction(entry_bytes_, r);
    draw_transaction_row(ENTRY_ROW, PortfolioMode::enter_transaction, key.c_str(), r, account_.settings, market_);
    // The list moves only when the transaction is not already in view. Moving it reads other
    // records into read_bytes_, which is why the entry line has a buffer of its own.
    if (window_.index_of(key) < 0) window_from_key(window_, key);
    texts_[NUM] = key;
    fill_texts(r);
    new_transaction_ = false;
    return true;
}

void PortfolioScreen::compute_amounts_now() {
    const char side = texts_[SIDE].empty() ? 'B' : texts_[SIDE][0];
    const EntryAmounts a = compute_amounts(side, quantity_, price_, fees_);
    char text[PRICE_TEXT_SIZE];
    format_hundredths(static_cast<int32_t>(a.amount), 10, text);
    texts_[AMOUNT] = text;
    format_hundredths(static_cast<int32_t>(a.total), 10, text);
    texts_[TOTAL] = text;
    show_text(AMOUNT);
    show_text(TOTAL);
}

// Builds the record from the texts on the entry line and writes it under the number in num. A
// failed write leaves number_reserved_ as it was.
void PortfolioScreen::store() {
    const std::string key = texts_[NUM];
    TransactionRecord r;
    // Starting from the loaded record keeps the values the entry line does not show, such as the
    // highest and lowest price of a stored transaction.
    decode_transaction(entry_bytes_, r);
    r.trade_date = entry_date(texts_[DATE], market_);
    r.side = texts_[SIDE].empty() ? 'B' : texts_[SIDE][0];
    r.open_close = texts_[OPEN_CLOSE].empty() ? 'O' : texts_[OPEN_CLOSE][0];
    std::snprintf(r.ticker, sizeof r.ticker, "%s", texts_[TICKER].c_str());
    r.quantity = whole_number(texts_[QUANTITY], 1, 32767);
    double price = 0;
    // A price text that cannot be read is stored as 0.
    if (parse_price_text(texts_[PRICE].c_str(), price) != 0) price = 0;
    r.entry_price = static_cast<float>(price);
    r.amount = static_cast<uint32_t>(parse_hundredths(texts_[AMOUNT].c_str()));
    r.fees = static_cast<uint32_t>(parse_hundredths(texts_[FEES].c_str()));
    r.total = static_cast<uint32_t>(parse_hundredths(texts_[TOTAL].c_str()));
    r.link = whole_number(texts_[LINK], 0, 32767);
    r.status = 'A';
    if (new_transaction_) {
        // A new transaction has no price history, so an entry at 25.5 starts with 25.5 as its
        // current, highest and lowest price, dated with the market date.
        r.current_price = r.highest_price = r.lowest_price = r.entry_price;
        r.price_date = market_;
    }
    uint8_t bytes[TRANSACTION_RECORD_LENGTH];
    // The copy carries over any bytes that encode_transaction does not set.
    std::memcpy(bytes, entry_bytes_, sizeof bytes);
    encode_transaction(r, bytes);
    // Prices go in as ten-thousandths, which their floats cannot carry above 2,048: the
    // typed one as the nearest of its text; the update's prices of a stored transaction
    // as they were read.
    const FixedUnits typed = fixed_units_of(price);
    // Has to follow encode_transaction, which works from the floats and would put the rounded
    // prices back.
    put_transaction_price_units(bytes, TRANSACTION_ENTRY_PRICE_OFFSET, typed);
    for (int offset :
         {TRANSACTION_CURRENT_PRICE_OFFSET, TRANSACTION_HIGHEST_PRICE_OFFSET, TRANSACTION_LOWEST_PRICE_OFFSET}) {
        if (new_transaction_) put_transaction_price_units(bytes, offset, typed);
        else std::memcpy(bytes + offset, entry_bytes_ + offset, TRANSACTION_PRICE_SIZE);
    }
    if (file_.store(key, bytes) == StoreResult::failed) {
        // Nothing was stored: the number is given back at the start of the next cycle.
        show_message(MSG_TRANSACTION_NOT_STORED);
        return;
    }
    // The number now belongs to a stored transaction; were the flag left set, the next cycle would
    // lower the last number below it.
    number_reserved_ = false;
    // The window may draw the stored row at once, and draw_list_row takes its record and key from
    // these two members.
    std::memcpy(read_bytes_, bytes, sizeof bytes);
    read_key_ = key;
    window_show_stored(window_, key);
    blank_cells(ENTRY_ROW, 2, 76);
}

CycleEnd PortfolioScreen::delete_transaction() {
    const std::string key = texts_[NUM];
    const int n = transaction_number_of(key);
    // A number reserved for a new entry is not in the file yet, so deleting it only beeps, and the
    // next cycle gives it back.
    if (n == 0 || !file_.contains(n)) {
        beep();
        return CycleEnd::next_cycle;
    }
    if (!file_.remove(key)) {
        show_message(MSG_TRANSACTION_NOT_DELETED);
        return CycleEnd::next_cycle;
    }
    window_remove(window_, key);
    // Deleting 13 when 13 is the last number makes 12 the last; deleting a lower one leaves the
    // last number alone.
    if (n == file_.last_number()) file_.set_last_number(n - 1);
    texts_[NUM].clear();
    blank_cells(ENTRY_ROW, 2, 76);
    if (!window_.keys.empty()) return CycleEnd::next_cycle;
    // An empty window is not yet an empty file (the window may have shown only the last
    // few transactions): the files go only when no transaction is left.
    std::string first;
    uint8_t bytes[TRANSACTION_RECORD_LENGTH];
    if (file_.walk('F', first, bytes)) {
        window_last_page(window_);
        return CycleEnd::next_cycle;
    }
    const ColourScheme& c = colour_scheme;
    clear_window(0, c.screen.fg, c.screen.bg, LIST_FIRST_ROW, 2, LIST_FIRST_ROW + LIST_ROWS - 1, 78, 0);
    if (!file_.delete_files()) show_message(MSG_TRANSACTION_NOT_DELETED);
    // With no transaction left the account's files are deleted, so the account is left instead of
    // starting another cycle on them.
    return CycleEnd::leave_account;
}

void PortfolioScreen::scroll(bool forward, int steps) {
    for (int i = 0; i < steps; ++i) {
        // Stops early at the end of the list, so a page step near the end moves by fewer rows.
        if (!(forward ? window_forward(window_) : window_back(window_))) break;
    }
}

// Makes one pass over the entry line, from num until a transaction is stored or deleted, the list
// is moved, or Esc is pressed. After a step is handled the loop edits whatever `field` then names,
// so a step that leaves it unchanged asks for the same field again.
CycleEnd PortfolioScreen::cycle() {
    blank_cells(MESSAGE_ROW, 16, 57);
    // A pass that ended with Esc, a scroll or a failed store may still hold a number.
    give_back_number();
    texts_[NUM].clear();
    blank_cells(ENTRY_ROW, 2, 76);
    int field = NUM;
    for (;;) {
        int flag = 0, key = 0;
        edit(field, flag, key);
        // On num Esc leaves the account; on a later field it drops the entry and starts again at
        // num.
        if (flag == 0 && key == KEY_ESC) return field == NUM ? CycleEnd::leave_account : CycleEnd::next_cycle;
        if (flag == 0 && key == KEY_CTRL_BACKSPACE) return delete_transaction();
        if (flag == 1) {
            switch (key) {
                case KEY_LEFT:
                    if (field == NUM) {
                        texts_[NUM].clear();
                    } else {
                        // Left passes over what Enter fills in by itself: from ticker to side past
                        // open/close, and from fees to price past amount.
                        field = field == TICKER ? SIDE : field == FEES ? PRICE : field - 1;
                    }
                    // Continues the outer loop, so the Enter handling below is not run for a
                    // cursor key.
                    continue;
                case KEY_UP: scroll(false, 1); return CycleEnd::next_cycle;
                case KEY_DOWN: scroll(true, 1); return CycleEnd::next_cycle;
                case KEY_PGUP:
                case KEY_CTRL_PGUP: scroll(false, LIST_ROWS); return CycleEnd::next_cycle;
                case KEY_PGDN:
                case KEY_CTRL_PGDN: scroll(true, LIST_ROWS); return CycleEnd::next_cycle;
                case KEY_CTRL_HOME: window_first_page(window_); return CycleEnd::next_cycle;
                case KEY_CTRL_END: window_last_page(window_); return CycleEnd::next_cycle;
                default: continue;  // Right and the other keys: the same field again
            }
        }
        // Enter, or the field filled up.
        switch (field) {
            case NUM:
                if (enter_on_num()) field = DATE;
                break;
            case DATE:
                // The adjusted day replaces the typed one on screen and in texts_, which store()
                // reads again later.
                texts_[DATE] = format_date_text(entry_date(texts_[DATE], market_));
                show_text(DATE);
                field = SIDE;
                break;
            case SIDE:
                // Open/close is filled in here and the cursor goes on to the ticker.
                texts_[OPEN_CLOSE] = "O";
                show_text(OPEN_CLOSE);
                field = TICKER;
                break;
            case OPEN_CLOSE: field = TICKER; break;
            case TICKER: field = QUANTITY; break;
            case QUANTITY:
                quantity_ = fields_[QUANTITY].value;
                // A price is already known when the user came back with Left; the amounts then
                // follow the new quantity at once.
                if (price_ > 0) compute_amounts_now();
                field = PRICE;
                break;
            case PRICE: {
                double price = 0;
                // The negated test also refuses a value that is not a number. The field stays on
                // price until the text gives a price above 0.
                if (parse_price_text(texts_[PRICE].c_str(), price) != 0 || !(price > 0)) {
                    price_ = 0;
                    break;
                }
                price_ = price;
                compute_amounts_now();
                field = FEES;
                break;
            }
            case FEES: {
                double fees = 0;
                if (parse_price_text(texts_[FEES].c_str(), fees) != 0) {
                    fees_ = 0;
                    break;
                }
                fees_ = fees;
                // The amounts must be worked out before store(), which takes amount and total from
                // texts_.
                compute_amounts_now();
                texts_[LINK] = "0";
                store();
                return CycleEnd::next_cycle;
            }
            case AMOUNT: field = FEES; break;
            case TOTAL:
                // The link lies beyond the screen's last column: it is filled in, not edited.
                if (texts_[LINK].empty()) texts_[LINK] = "0";
                store();
                return CycleEnd::next_cycle;
            default: store(); return CycleEnd::next_cycle;
        }
    }
}

}  // namespace

void portfolio_screen(PortfolioMode mode, const std::string& data_path, DayNumber market_date) {
    PortfolioScreen screen(mode, data_path, market_date);
    screen.run();
}

}  // namespace tw
