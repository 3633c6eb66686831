#pragma once
// The host's console font files (Debian's console-setup PSF fonts), which stand in for the
// character sets of the PC's system ROM and display adapter ROM. This file only fetches
// the bytes; the graphics layer decodes them.
#include <cstdint>
#include <string>
#include <vector>

namespace tw {

// The folder searched for the font files; /usr/share/consolefonts unless changed.
void set_console_font_folder(const std::string& folder);
const std::string& console_font_folder();

// Reads NAME.psf.gz (or NAME.psf) from the folder, uncompressed, into `bytes`. false with
// a reason in *error when neither file can be read or it is larger than any console font.
[[nodiscard]] bool read_console_font(const std::string& name, std::vector<uint8_t>& bytes, std::string* error);

}  // namespace tw
