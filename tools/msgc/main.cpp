// msgc SOURCE -o OUTPUT: compiles the readable message source into the message file.
// A malformed source is refused with "SOURCE:LINE: error: ..." and exit code 1; nothing
// is written then.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "tw_build_info.h"

#include "msgc/message_source.h"

// Reads the whole source into memory, parses it into a list of messages, turns the list into the
// bytes of the message file and writes them out. Each step runs only if the one before succeeded,
// so the output path is not touched until the complete file exists under a temporary name. Exit
// code 2 means a wrong command line, 1 a failure to read, parse or write.
int main(int argc, char** argv) {
    std::string source_path, output_path;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // A final -o with no path after it fails this test and is reported as an unexpected
        // argument.
        if (arg == "-o" && i + 1 < argc) {
            output_path = argv[++i];
        } else if (arg == "--version") {
            std::cout << "msgc " TW_VERSION << "\n";
            return 0;
        } else if (arg == "-h" || arg == "--help") {
            std::cout << "usage: msgc SOURCE -o OUTPUT\n"
                         "Builds the message file (KLV.MSG) from its readable source.\n";
            return 0;
        } else if (source_path.empty() && !arg.empty() && arg[0] != '-') {
            source_path = arg;
        } else {
            std::cerr << "msgc: unexpected argument \"" << arg << "\"\n";
            return 2;
        }
    }
    if (source_path.empty() || output_path.empty()) {
        std::cerr << "usage: msgc SOURCE -o OUTPUT\n";
        return 2;
    }
    std::ifstream in(source_path, std::ios::binary);
    if (!in) {
        std::cerr << "msgc: cannot read " << source_path << "\n";
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();

    std::vector<tw::msgc::SourceMessage> messages;
    tw::msgc::SourceError error;
    if (tw::msgc::parse_message_source(text.str(), messages, error) != 0) {
        std::cerr << source_path;
        // An error without a line number is printed as "SOURCE: error: ...".
        if (error.line > 0) std::cerr << ":" << error.line;
        std::cerr << ": error: " << error.text << "\n";
        return 1;
    }
    std::vector<uint8_t> bytes = tw::msgc::build_message_file(messages);
    // Written beside the target and renamed, so a failed write never leaves half a file.
    std::string temporary = output_path + ".tmp";
    {
        // The stream lives in its own block so that it is closed before the file is renamed.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
        if (!out) {
            std::cerr << "msgc: cannot write " << output_path << "\n";
            std::remove(temporary.c_str());
            return 1;
        }
    }
    if (std::rename(temporary.c_str(), output_path.c_str()) != 0) {
        std::cerr << "msgc: cannot write " << output_path << "\n";
        std::remove(temporary.c_str());
        return 1;
    }
    return 0;
}
