/*
 * Builds a complete uncompressed 24-bit bitmap in memory, headers first and then the pixel rows,
 * and writes it out in one go. The sizes are checked before a byte is produced. The header fields
 * and the reserved buffer use the same computed row and image lengths, so they agree with the
 * bytes that follow.
 */
#include "BmpWriter.h"

#include <fstream>
#include <stdexcept>

namespace rastertest {

namespace {

// Appends the low bytes of value, least significant first, whatever the machine's own byte order:
// 54 in 4 bytes becomes 36 00 00 00 in hexadecimal.
void putLittleEndian(std::vector<char>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
}

}  // namespace

void writeBmp(const std::filesystem::path& path, std::int32_t width, std::int32_t height,
              const std::vector<gdi::COLORREF>& pixels) {
    if (width < 1 || height < 1 ||
        pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        throw std::invalid_argument("writeBmp: pixel count does not match the size");
    }
    constexpr std::uint32_t kHeaderBytes = 14 + 40;
    // Stored rows are padded to a multiple of 4 bytes: a width of 3 needs 9 bytes and takes (9 +
    // 3) / 4 * 4 = 12, while a width of 4 needs 12 and stays at 12.
    const std::uint32_t rowBytes = (static_cast<std::uint32_t>(width) * 3 + 3) / 4 * 4;
    const std::uint32_t imageBytes = rowBytes * static_cast<std::uint32_t>(height);

    std::vector<char> out;
    out.reserve(kHeaderBytes + imageBytes);
    // File header.
    out.push_back('B');
    out.push_back('M');
    putLittleEndian(out, kHeaderBytes + imageBytes, 4);
    putLittleEndian(out, 0, 4);  // reserved
    putLittleEndian(out, kHeaderBytes, 4);
    // Info header: positive height, so rows are stored bottom-up.
    putLittleEndian(out, 40, 4);
    putLittleEndian(out, static_cast<std::uint32_t>(width), 4);
    putLittleEndian(out, static_cast<std::uint32_t>(height), 4);
    putLittleEndian(out, 1, 2);   // planes
    putLittleEndian(out, 24, 2);  // bits per pixel
    putLittleEndian(out, 0, 4);   // no compression
    putLittleEndian(out, imageBytes, 4);
    putLittleEndian(out, 2835, 4);  // 72 dpi across
    putLittleEndian(out, 2835, 4);  // and down
    putLittleEndian(out, 0, 4);     // no palette
    putLittleEndian(out, 0, 4);
    // The caller's rows start at the top, so the last one goes out first; within a pixel the
    // format wants blue, green, red.
    for (std::int32_t row = height - 1; row >= 0; --row) {
        for (std::int32_t column = 0; column < width; ++column) {
            const gdi::COLORREF colour = pixels[static_cast<std::size_t>(row * width + column)];
            out.push_back(static_cast<char>(gdi::GetBValue(colour)));
            out.push_back(static_cast<char>(gdi::GetGValue(colour)));
            out.push_back(static_cast<char>(gdi::GetRValue(colour)));
        }
        for (std::uint32_t pad = static_cast<std::uint32_t>(width) * 3; pad < rowBytes; ++pad) {
            out.push_back(0);
        }
    }
    std::ofstream file(path, std::ios::binary);
    file.write(out.data(), static_cast<std::streamsize>(out.size()));
    // A failed open leaves the stream failed through the write, so this check reports it too.
    if (!file) throw std::runtime_error("writeBmp: cannot write " + path.string());
}

}  // namespace rastertest
