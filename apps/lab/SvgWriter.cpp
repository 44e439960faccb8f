#include "apps/lab/SvgWriter.h"

#include <cstdio>

namespace lab {

std::string svgNumber(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

void SvgWriter::text(double x, double y, const std::string& content, int size, const char* anchor,
                     const char* extra) {
    m_out << "<text x=\"" << svgNumber(x) << "\" y=\"" << svgNumber(y) << "\" font-size=\"" << size
          << "\" text-anchor=\"" << anchor << "\"" << extra << ">" << content << "</text>\n";
}

void SvgWriter::line(double x1, double y1, double x2, double y2, const std::string& style) {
    m_out << "<line x1=\"" << svgNumber(x1) << "\" y1=\"" << svgNumber(y1) << "\" x2=\""
          << svgNumber(x2) << "\" y2=\"" << svgNumber(y2) << "\" " << style << "/>\n";
}

}  // namespace lab
