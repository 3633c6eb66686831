// prnview: renders a printer byte stream (a spool job of the printer port) to a PDF of
// Letter pages, or to PNG pages.
//   prnview FILE.prn [-o OUT.pdf | -o OUT.png] [--dpi N]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tw_build_info.h"

#include "prnview/prn_render.h"

namespace {

void usage() {
    std::fprintf(stderr,
                 "usage: prnview FILE.prn [-o OUT.pdf|OUT.png] [--dpi N]\n"
                 "  Renders a printer stream; without -o the PDF is written beside FILE.\n"
                 "  A .png output writes one picture per page (OUT-001.png, ...).\n");
}

}  // namespace

// Exit status is 0 on success, 1 when rendering fails and 2 for a bad command line.
int main(int argc, char** argv) {
    std::string input, output;
    double dpi = 150;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Without a following value the option falls through to the branch for unknown options,
        // which prints the usage.
        if ((arg == "-o" || arg == "--output") && i + 1 < argc) {
            output = argv[++i];
        } else if (arg == "--dpi" && i + 1 < argc) {
            char* end = nullptr;
            dpi = std::strtod(argv[++i], &end);
            // By now i points at the value. Trailing characters such as "150x" are refused, and
            // the negated range test also catches NaN, which would pass a plain "less than or
            // greater than" check.
            if (end == argv[i] || *end != '\0' || !(dpi >= 10 && dpi <= 1200)) {
                std::fprintf(stderr, "prnview: --dpi %s: give a resolution from 10 to 1200\n", argv[i]);
                return 2;
            }
        } else if (arg == "--version") {
            std::printf("prnview %s\n", TW_VERSION);
            return 0;
        } else if (arg == "-h" || arg == "--help") {
            usage();
            // A lone "-" is not an option here; it is taken as the input name.
            return 0;
        } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
            usage();
            return 2;
        } else if (input.empty()) {
            input = arg;
        } else {
            usage();
            return 2;
        }
    }
    if (input.empty()) {
        usage();
        return 2;
    }
    if (output.empty()) {
        output = input;
        size_t dot = output.find_last_of('.');
        size_t slash = output.find_last_of('/');
        // Only a dot after the last slash starts an extension: "jobs/a.prn" becomes "jobs/a.pdf",
        // but "jobs.d/a" becomes "jobs.d/a.pdf".
        if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) output.erase(dot);
        output += ".pdf";
    }
    // Checked before rendering, so a wrong output name counts as a usage error.
    if (tw::prnview::output_kind(output) == tw::prnview::OutputKind::unknown) {
        std::fprintf(stderr, "prnview: %s: the output name must end in .pdf or .png\n", output.c_str());
        return 2;
    }
    std::string error;
    if (tw::prnview::render_file(input, output, dpi, &error) != 0) {
        std::fprintf(stderr, "prnview: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
