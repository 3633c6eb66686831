#pragma once
// A fresh temporary folder mapped as drive C for the length of one test.
#include <string>

namespace tw::testing {

class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    const std::string& path() const { return path_; }
    // Host path of a file in the home ("ORV/DATA/IBM.DAT").
    std::string file(const std::string& relative) const { return path_ + "/" + relative; }
    void write_file(const std::string& relative, const std::string& bytes) const;
    std::string read_file(const std::string& relative) const;
    bool exists(const std::string& relative) const;

private:
    std::string path_;
};

}  // namespace tw::testing
