#pragma once
// Builds an SVG document element by element.

#include <ostream>
#include <sstream>
#include <string>

namespace lab {

// Six significant digits: how coordinates and axis numbers are written.
std::string svgNumber(double value);

class SvgWriter {
public:
    // A text element; extra holds further attributes, each with its leading blank.
    void text(double x, double y, const std::string& content, int size,
              const char* anchor = "middle", const char* extra = "");
    // A line element; style holds its attributes.
    void line(double x1, double y1, double x2, double y2, const std::string& style);
    void raw(const std::string& content) { m_out << content; }
    std::ostream& out() { return m_out; }
    std::string str() const { return m_out.str(); }

private:
    std::ostringstream m_out;
};

}  // namespace lab
