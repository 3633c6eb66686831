#pragma once
// Draws interpreted printer pages with cairo: a PDF of Letter pages, or one PNG per page.
#include <string>
#include <vector>

#include "prnview/prn_interpreter.h"

namespace tw::prnview {

// Writes all pages to one PDF (a document without pages gets one blank page, so the
// file is always a valid PDF). 0, or -1 with a reason in *error.
int render_pdf(const Document& doc, const std::string& path, std::string* error = nullptr);

// Writes page n to "<stem>-NNN.png" (stem = `path` without its ".png") at `dpi` dots per
// inch; the names written are added to *written. 0, or -1 with a reason.
int render_png(const Document& doc, const std::string& path, double dpi,
               std::vector<std::string>* written = nullptr, std::string* error = nullptr);

enum class OutputKind { pdf, png, unknown };
// By the name's ending, ".pdf" or ".png" in any case.
OutputKind output_kind(const std::string& path);

// Reads a file and renders it to `output` (PDF, or PNG pages when it ends in ".png"; any
// other name is refused).
int render_file(const std::string& input, const std::string& output, double dpi = 150,
                std::string* error = nullptr);

}  // namespace tw::prnview
