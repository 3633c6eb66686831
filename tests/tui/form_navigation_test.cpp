// Moving between the fields of a form after an edit ends.
#include <gtest/gtest.h>

#include "tui/fields.h"
#include "tui/screen.h"

namespace tw {
namespace {

// Three fields whose links are not the plain neighbours, so a move that ignores a link
// shows up.
struct Form {
    FieldSpec fields[3];
    Form() {
        const int up[3] = {0, 2, 0}, next[3] = {2, 0, 1}, down[3] = {1, 2, 1}, left[3] = {2, 0, 1};
        for (int k = 0; k < 3; ++k) {
            fields[k].up_link = static_cast<int16_t>(up[k]);
            fields[k].next_link = static_cast<int16_t>(next[k]);
            fields[k].down_link = static_cast<int16_t>(down[k]);
            fields[k].left_link = static_cast<int16_t>(left[k]);
        }
    }
};

TEST(FormNavigation, KeysMoveByTheLinksAndLeaveAtTheEdges) {
    struct Case {
        int current, extended, key;
        bool enter_leaves;
        int expected;
    } const cases[] = {
        {1, 0, KEY_ESC, false, -1},     {1, 0, KEY_ENTER, true, 0},  // Enter before the last field: next link
        {2, 0, KEY_ENTER, true, -1},                                 // on the last field it may leave
        {2, 0, KEY_ENTER, false, 1},                                 // or go on by the link
        {2, 0, 'x', true, 1},                                        // another plain key: next link
        {0, 1, KEY_RIGHT, false, 2},    {1, 1, KEY_LEFT, false, 0},      {1, 1, KEY_UP, false, 2},
        {0, 1, KEY_UP, false, -1},                                    // above the first field
        {0, 1, KEY_DOWN, false, 1},     {2, 1, KEY_DOWN, false, -1},  // below the last field
        {2, 1, KEY_HOME, false, 0},     {2, 1, KEY_CTRL_PGUP, false, 0}, {0, 1, KEY_PGDN, false, 2},
        {0, 1, KEY_CTRL_END, false, 2}, {1, 1, KEY_ESC, false, 0},  // an extended code 27 is no Esc
    };
    Form form;
    for (const Case& c : cases)
        EXPECT_EQ(next_form_field(form.fields, c.current, 2, c.extended, c.key, c.enter_leaves), c.expected)
            << "field " << c.current << " key " << c.key << " extended " << c.extended;
}

}  // namespace
}  // namespace tw
