/*
 * Formats numbers, texts and lines as SVG markup. Elements are appended to the writer's stream in
 * call order, so a later one is painted over an earlier one.
 */
#include "apps/lab/SvgWriter.h"

#include <charconv>

namespace lab {

std::string svgNumber(double value) {
    // printf's %.6g in the "C" locale, whatever the C runtime prints.
    char text[32];
    const auto result =
        std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6);
    return std::string(text, result.ptr);
}

void SvgWriter::text(double x, double y, const std::string& content, int size, const char* anchor,
                     const char* extra) {
    // content goes in unescaped, so an ampersand or an angle bracket must arrive as an entity.
    m_out << "<text x=\"" << svgNumber(x) << "\" y=\"" << svgNumber(y) << "\" font-size=\"" << size
          << "\" text-anchor=\"" << anchor << "\"" << extra << ">" << content << "</text>\n";
}

void SvgWriter::line(double x1, double y1, double x2, double y2, const std::string& style) {
    // The blank before style is written here, unlike the one before text's extra.
    m_out << "<line x1=\"" << svgNumber(x1) << "\" y1=\"" << svgNumber(y1) << "\" x2=\""
          << svgNumber(x2) << "\" y2=\"" << svgNumber(y2) << "\" " << style << "/>\n";
}

}  // namespace lab
