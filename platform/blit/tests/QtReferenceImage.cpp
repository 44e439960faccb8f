/*
 * Decodes a PNG through Qt into 0x00RRGGBB pixels, top row first, and provides a scratch folder
 * built on POSIX calls that lasts as long as its object.
 */
#include <unistd.h>
#include <QImage>
#include <QString>

#include <string>

#include "platform/blit/tests/ReferenceImage.h"

namespace gdi::testing {

std::optional<ReferenceImage> readReference(const std::filesystem::path& png) {
    const QImage image =
        QImage(QString::fromStdString(png.string())).convertToFormat(QImage::Format_RGB32);
    // A failed load stays null through the conversion, so one check covers both.
    if (image.isNull()) return std::nullopt;
    ReferenceImage reference{image.width(), image.height(), {}};
    reference.pixels.reserve(std::size_t(image.width()) * std::size_t(image.height()));
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        // Format_RGB32 holds 0xFF in the top byte, which the mask removes.
        for (int x = 0; x < image.width(); ++x) reference.pixels.push_back(line[x] & 0xFFFFFF);
    }
    return reference;
}

bool underWine() {
    return false;
}

ScratchFolder::ScratchFolder(const char* prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / prefix).string() + "-XXXXXX";
    // mkdtemp writes the final name over the X's, so it needs a writable string.
    m_path = ::mkdtemp(pattern.data());
}

ScratchFolder::~ScratchFolder() {
    std::filesystem::remove_all(m_path);
}

}  // namespace gdi::testing
