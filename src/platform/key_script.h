#pragma once
// Key scripts of the headless back end (tests, scripted runs, bug reports).
//
// Plain characters stand for themselves (UTF-8 characters for their code page 437
// byte); line breaks are skipped, so a script file may be spread over lines. Other keys
// are names in angle brackets, matched without regard to case:
//   <Enter> <Esc> <Tab> <S-Tab> <Bksp> <Space> <F1>..<F12> <S-F1>.. <C-F1>..
//   <Up> <Down> <Left> <Right> <Home> <End> <PgUp> <PgDn> <Ins> <Del>
//   <C-Left> <C-Right> <C-Up> <C-Down> <C-Home> <C-End> <C-PgUp> <C-PgDn> <C-Ins> <C-Del>
//   <C-Enter> <C-Bksp> <C-Break> <C-2> <C-A>..<C-Z>   and <lt> for a literal "<".
// A "<" not followed by a name and ">" is itself. <ahead> marks the next key as typed
// ahead: it is in the key queue (visible to key_waiting) before the program asks.
#include <string>
#include <vector>

#include "platform/keyboard.h"

namespace tw {

struct ScriptKey {
    BiosKey key;
    bool ahead = false;
    std::string text;  // the key's own script text, "<ahead>" included
};

// 0 and the keys, or -1 with a reason naming the position of the first unknown name.
int parse_key_script(const std::string& script, std::vector<ScriptKey>& keys, std::string* error = nullptr);
// Script text of keys[from..], which parses back to the same keys.
std::string key_script_text(const std::vector<ScriptKey>& keys, size_t from = 0);

}  // namespace tw
