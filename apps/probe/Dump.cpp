/*
 * Copies a surface pixel by pixel from its device context into an array of RGB values, then writes
 * that array in the format the file's ending names. The source, its size and the ending are
 * settled before any pixel is read, so a refused request creates no file. Both formats are written
 * from the same array.
 */
#include "apps/probe/Dump.h"

#ifdef MORAVEL_PROBE_PNG
#include <QImage>
#endif

#include <algorithm>
#include <cstdint>
#include <vector>

#include "apps/probe/ScriptLine.h"
#include "platform/bmp/BmpWriter.h"
#include "raster/cBitmap.h"

using platform::headless::HeadlessForm;

void dump(Session& session, const std::string& what, const std::string& file) {
    gdi::HDC source = 0;
    std::int32_t width = 0, height = 0;
    if (what == "window") {
        HeadlessForm& window = session.mainWindow();
        source = window.hDC();
        width = window.clientPixelsX();
        height = window.clientPixelsY();
    } else if (what == "stage") {
        // Called only for its check: it throws when nothing is loaded or the main window has
        // closed, so `stage` obeys the same rule as `window`.
        session.mainWindow();
        const cBitmap* stage = session.program().MainForm().Stage();
        source = stage->hdc();
        width = stage->Width();
        height = stage->Height();
    } else {
        throw ScriptError{"'dump' takes window or stage, not '" + what + "'"};
    }
    // The ending runs from the last dot, so `out/a.b.png` gives `.png`. A name without a dot gives
    // an empty ending and is refused, as is `.PNG`, since case counts.
    const auto dot = file.rfind('.');
    const std::string ending = dot == std::string::npos ? "" : file.substr(dot);
    if (ending != ".png" && ending != ".bmp")
        throw ScriptError{"'dump' writes .png or .bmp files, not '" + file + "'"};
#ifndef MORAVEL_PROBE_PNG
    if (ending == ".png") {
        throw ScriptError{"'dump' writes .png files only in the build with Qt: use .bmp"};
    }
#endif

    // An empty client area dumps as one black pixel.
    const std::int32_t columns = std::max(width, 1), rows = std::max(height, 1);
    // Row by row index, widened before multiplying so that a large picture does not overflow 32
    // bits. With 3 columns, at(2, 1) is 5, and at(0, rows) is the total number of pixels.
    const auto at = [columns](std::int32_t x, std::int32_t y) {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(columns) +
               static_cast<std::size_t>(x);
    };
    std::vector<bmp::Rgb> pixels(at(0, rows));
    // Loops over the real width and height, not the raised columns and rows, so nothing is read
    // from an empty surface.
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            const gdi::COLORREF colour = gdi::GetPixel(source, x, y);
            pixels[at(x, y)] = {static_cast<std::uint8_t>(gdi::GetRValue(colour)),
                                static_cast<std::uint8_t>(gdi::GetGValue(colour)),
                                static_cast<std::uint8_t>(gdi::GetBValue(colour))};
        }
    }
    if (ending == ".bmp") {
        // 100 dpi, the density the dumps have always carried.
        if (!bmp::writeFile(file, bmp::encode(columns, rows, pixels, bmp::k100Dpi))) {
            throw ScriptError{"cannot write '" + file + "'"};
        }
        return;
    }
#ifdef MORAVEL_PROBE_PNG
    // Reached only for `.png`, since the `.bmp` branch has returned.
    QImage image(columns, rows, QImage::Format_RGB888);
    for (std::int32_t y = 0; y < rows; ++y) {
        for (std::int32_t x = 0; x < columns; ++x) {
            const bmp::Rgb& pixel = pixels[at(x, y)];
            image.setPixel(x, y, qRgb(pixel.r, pixel.g, pixel.b));
        }
    }
    if (!image.save(QString::fromStdString(file), "PNG")) {
        throw ScriptError{"cannot write '" + file + "'"};
    }
#endif
}
