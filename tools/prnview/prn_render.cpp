// Cairo drawing of interpreted printer pages.
#include "prnview/prn_render.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace tw::prnview {
namespace {

// The face must be monospaced: draw_page measures one "M" and fits every run to the pitch by that
// single advance.
constexpr const char* FONT_FAMILY = "DejaVu Sans Mono";

// Works in points from the top left corner of the page. A PDF surface already counts in points,
// while render_png scales its context before the call. The white fill is needed because a new
// RGB24 image starts out black.
void draw_page(cairo_t* cr, const Page& page) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);

    for (const Bitmap& b : page.images) {
        // One mask pixel per dot, scaled to the dot size without smoothing.
        cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, b.width, b.height);
        // A bitmap whose mask cannot be created is left out and the rest of the page is still
        // drawn. Even a failed surface is an object that has to be destroyed.
        if (cairo_surface_status(mask) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(mask);
            continue;
        }
        // Cairo requires a flush before its pixels are touched directly and
        // cairo_surface_mark_dirty afterwards, or it may work from stale contents.
        cairo_surface_flush(mask);
        unsigned char* pixels = cairo_image_surface_get_data(mask);
        // Mask rows can be padded while the dots are packed tightly. With a width of 10 and a
        // stride of 12, row 2, column 3 is read from dots[23] and written to pixels[27].
        int stride = cairo_image_surface_get_stride(mask);
        for (int row = 0; row < b.height; ++row)
            for (int col = 0; col < b.width; ++col)
                pixels[row * stride + col] = b.dots[static_cast<size_t>(row) * b.width + col] ? 255 : 0;
        cairo_surface_mark_dirty(mask);
        cairo_save(cr);
        // Translating before scaling keeps b.x and b.y in points. At x = 18 and a dot width of
        // 1.2, column 10 begins at 18 + 10 * 1.2 = 30 points.
        cairo_translate(cr, b.x, b.y);
        cairo_scale(cr, b.dot_width, b.dot_height);
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(mask);
        cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
        // Paints the black source through the mask. A 0 dot leaves the paper as it is, so
        // overlapping bitmaps add up as overprinting does.
        cairo_mask(cr, pattern);
        cairo_pattern_destroy(pattern);
        cairo_restore(cr);
        cairo_surface_destroy(mask);
    }

    // Metrics are never rounded to device pixels: a character is one pitch wide at every
    // resolution, so a picture has the layout of the PDF.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
    cairo_select_font_face(cr, FONT_FAMILY, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    // At font size 1 the measured advance is a fraction of the font size, which turns a pitch into
    // a horizontal scale below.
    cairo_set_font_size(cr, 1.0);
    cairo_text_extents_t unit;
    cairo_text_extents(cr, "M", &unit);
    // The fallback keeps the division by `advance` valid when the font reports no width.
    double advance = unit.x_advance > 0 ? unit.x_advance : 0.6;
    for (const TextRun& run : page.text) {
        // One character exactly one pitch wide, every pitch at the same height.
        cairo_matrix_t font;
        // With an advance of 0.6, a pitch of 7.2 gives a horizontal scale of 12 and a pitch of 3.6
        // gives 6; the vertical scale is 9.6 for both.
        cairo_matrix_init_scale(&font, run.pitch / advance, TEXT_EM);
        cairo_set_font_matrix(cr, &font);
        // Cairo places text by its baseline, while run.y is the top of the character cell.
        cairo_move_to(cr, run.x, run.y + run.baseline);
        cairo_show_text(cr, run.utf8.c_str());
    }
}

std::string status_text(cairo_status_t status) { return cairo_status_to_string(status); }

}  // namespace

// Output goes to "<name>.part" first and is renamed over the name when complete: a
// failed render leaves no half picture, and a symbolic link planted under the name is
// replaced, never written through. Whatever stands under the part name is removed first.
std::string part_name(const std::string& path) {
    const std::string part = path + ".part";
    // The result is ignored because normally there is nothing to remove.
    std::remove(part.c_str());
    return part;
}

// Both names lie in the same folder, so the rename never has to cross file systems. On failure the
// part file is removed and the message names the final path.
bool publish(const std::string& part, const std::string& path, std::string* error) {
    if (std::rename(part.c_str(), path.c_str()) == 0) return true;
    // The reason is taken before the remove below, which can change errno.
    if (error) *error = path + ": " + std::strerror(errno);
    std::remove(part.c_str());
    return false;
}

int render_pdf(const Document& doc, const std::string& path, std::string* error) {
    const std::string part = part_name(path);
    cairo_surface_t* surface = cairo_pdf_surface_create(part.c_str(), PAGE_WIDTH, PAGE_HEIGHT);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        if (error) *error = path + ": " + status_text(cairo_surface_status(surface));
        cairo_surface_destroy(surface);
        return -1;
    }
    cairo_t* cr = cairo_create(surface);
    if (doc.pages.empty()) {
        draw_page(cr, Page{});
        cairo_show_page(cr);
    }
    // One context serves all pages and its state carries over, so draw_page sets colour and font
    // anew each time.
    for (const Page& page : doc.pages) {
        draw_page(cr, page);
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    // Finishing writes the end of the PDF, so a full disk may show up only in the status read
    // afterwards. Publishing has to wait for that check.
    cairo_surface_finish(surface);
    cairo_status_t status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        if (error) *error = path + ": " + status_text(status);
        std::remove(part.c_str());
        return -1;
    }
    return publish(part, path, error) ? 0 : -1;
}

int render_png(const Document& doc, const std::string& path, double dpi, std::vector<std::string>* written,
               std::string* error) {
    // A value out of range is replaced, not clamped: 5 and 5000 both become 150.
    if (dpi < 10 || dpi > 1200) dpi = 150;
    std::string stem = path;
    // OutputKind::png guarantees more than four characters, so the erase stays in range. "out.PNG"
    // gives the stem "out"; a name without the ending is used whole.
    if (output_kind(stem) == OutputKind::png) stem.erase(stem.size() - 4);
    double scale = dpi / 72.0;
    // Rounded to the nearest pixel: 150 dpi gives 1275 x 1650.
    int width = static_cast<int>(PAGE_WIDTH * scale + 0.5);
    int height = static_cast<int>(PAGE_HEIGHT * scale + 0.5);
    size_t count = doc.pages.empty() ? 1 : doc.pages.size();
    for (size_t i = 0; i < count; ++i) {
        // A surface that could not be created needs no check here: drawing on it does nothing, and
        // cairo_surface_write_to_png returns its error.
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
        cairo_t* cr = cairo_create(surface);
        cairo_scale(cr, scale, scale);
        draw_page(cr, doc.pages.empty() ? Page{} : doc.pages[i]);
        cairo_destroy(cr);
        char suffix[32];
        // Pages count from 1 and three digits are the minimum: "-001.png", but "-1000.png" for
        // page 1000.
        std::snprintf(suffix, sizeof suffix, "-%03zu.png", i + 1);
        std::string name = stem + suffix;
        const std::string part = part_name(name);
        cairo_status_t status = cairo_surface_write_to_png(surface, part.c_str());
        cairo_surface_destroy(surface);
        if (status != CAIRO_STATUS_SUCCESS) {
            if (error) *error = name + ": " + status_text(status);
            std::remove(part.c_str());
            return -1;
        }
        // Pages published before a failure stay on disk, and *written lists exactly those.
        if (!publish(part, name, error)) return -1;
        if (written) written->push_back(name);
    }
    return 0;
}

// At least one character must stand before the dot, so a bare ".pdf" is unknown. "report.PDF" has
// its dot at index 6 and is a PDF.
OutputKind output_kind(const std::string& path) {
    if (path.size() <= 4 || path[path.size() - 4] != '.') return OutputKind::unknown;
    std::string ending = path.substr(path.size() - 3);
    // The cast matters because std::tolower is undefined for negative char values.
    for (char& c : ending) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ending == "pdf") return OutputKind::pdf;
    if (ending == "png") return OutputKind::png;
    return OutputKind::unknown;
}

int render_file(const std::string& input, const std::string& output, double dpi, std::string* error) {
    std::ifstream in(input, std::ios::binary);
    if (!in) {
        if (error) *error = input + ": cannot be read";
        return -1;
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        if (error) *error = input + ": read error";
        return -1;
    }
    const OutputKind kind = output_kind(output);
    if (kind == OutputKind::unknown) {
        if (error) *error = output + ": the output name must end in .pdf or .png";
        return -1;
    }
    Document doc = interpret(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    // `dpi` has an effect only on PNG output.
    return kind == OutputKind::png ? render_png(doc, output, dpi, nullptr, error) : render_pdf(doc, output, error);
}

}  // namespace tw::prnview
