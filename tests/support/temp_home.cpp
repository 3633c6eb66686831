/*
 * Makes a uniquely named host folder, maps drive C to it and deletes it on destruction. The file
 * helpers go straight to the host file system, not through the drive mapping.
 */
#include "support/temp_home.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/dos.h"

namespace tw::testing {

TempHome::TempHome() {
    std::string pattern = (std::filesystem::temp_directory_path() / "twtest-XXXXXX").string();
    // Fills in the X's in place, so `pattern` ends up as the folder's real name.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    dos_set_drive('C', path_);
}

TempHome::~TempHome() {
    // Keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

void TempHome::write_file(const std::string& relative, const std::string& bytes) const {
    std::filesystem::path p = file(relative);
    // Lets a test write "ORV/DATA/IBM.DAT" without making the folders first.
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out << bytes;
}

std::string TempHome::read_file(const std::string& relative) const {
    // A missing file reads as "".
    std::ifstream in(file(relative), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool TempHome::exists(const std::string& relative) const { return std::filesystem::exists(file(relative)); }

}  // namespace tw::testing
