/*
 * Builds a complete 24-bit BMP file in memory and writes byte buffers to disk. encode checks the
 * size and the pixel count, then appends the file header, the info header and the rows to one
 * vector, so the order of the append calls is the layout of the file. Fields of several bytes go
 * through appendLittleEndian, which makes the result independent of the machine's byte order.
 */
#include "platform/bmp/BmpWriter.h"

#include <fstream>
#include <limits>
#include <stdexcept>

namespace bmp {

// Lowest byte first: 0x0102 in 2 bytes becomes 02 01. bytes may be at most 4, as a shift by 32 or
// more is undefined for this type.
void appendLittleEndian(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void appendFileHeader(std::vector<std::uint8_t>& out, std::uint32_t fileBytes,
                      std::uint32_t pixelOffset) {
    out.push_back('B');
    out.push_back('M');
    appendLittleEndian(out, fileBytes, 4);
    appendLittleEndian(out, 0, 4);  // reserved
    appendLittleEndian(out, pixelOffset, 4);
}

void appendInfoHeader(std::vector<std::uint8_t>& out, const InfoHeader& header) {
    appendLittleEndian(out, kInfoHeaderBytes, 4);
    appendLittleEndian(out, static_cast<std::uint32_t>(header.width), 4);
    appendLittleEndian(out, static_cast<std::uint32_t>(header.height), 4);
    appendLittleEndian(out, 1, 2);  // planes
    appendLittleEndian(out, header.bitCount, 2);
    appendLittleEndian(out, header.compression, 4);
    appendLittleEndian(out, header.imageBytes, 4);
    appendLittleEndian(out, static_cast<std::uint32_t>(header.pixelsPerMetre), 4);
    appendLittleEndian(out, static_cast<std::uint32_t>(header.pixelsPerMetre), 4);
    appendLittleEndian(out, header.coloursUsed, 4);
    appendLittleEndian(out, 0, 4);  // every colour is important
}

std::uint64_t rowBytes(std::int32_t width, std::uint16_t bitCount) {
    // Rounds the bits of a row up to whole groups of 32: 3 pixels of 24 bits are 72 bits, which
    // makes 3 groups or 12 bytes. The sum is done in 64 bits so that wide rows do not overflow.
    return (std::uint64_t{static_cast<std::uint32_t>(width)} * bitCount + 31) / 32 * 4;
}

std::vector<std::uint8_t> encode(std::int32_t width, std::int32_t height,
                                 std::span<const Rgb> pixels, std::int32_t pixelsPerMetre) {
    if (width < 1 || height < 1) throw std::invalid_argument("bmp::encode: a side below 1");
    constexpr std::uint32_t headerBytes = kFileHeaderBytes + kInfoHeaderBytes;
    const std::uint64_t stride = rowBytes(width, 24);
    const std::uint64_t imageBytes = stride * static_cast<std::uint32_t>(height);
    // Checked in 64 bits before the sizes are narrowed to the 32-bit header fields.
    if (imageBytes > std::numeric_limits<std::uint32_t>::max() - headerBytes) {
        throw std::invalid_argument("bmp::encode: the file would pass 4 GiB");
    }
    const auto columns = static_cast<std::size_t>(width);
    const auto rows = static_cast<std::size_t>(height);
    // Dividing avoids the product of columns and rows, which could overflow a 32-bit size_t.
    if (pixels.size() / columns != rows || pixels.size() % columns != 0) {
        throw std::invalid_argument("bmp::encode: pixel count does not match the size");
    }

    std::vector<std::uint8_t> out;
    out.reserve(headerBytes + imageBytes);
    appendFileHeader(out, static_cast<std::uint32_t>(headerBytes + imageBytes), headerBytes);
    appendInfoHeader(out, {.width = width,
                           .height = height,
                           .imageBytes = static_cast<std::uint32_t>(imageBytes),
                           .pixelsPerMetre = pixelsPerMetre});
    const std::size_t padding = stride - columns * 3;
    // BMP stores the bottom row first when the height is positive. The test decrements after
    // comparing, so the unsigned index ends at row 0 without wrapping inside the loop.
    for (std::size_t row = rows; row-- > 0;) {
        for (const Rgb& pixel : pixels.subspan(row * columns, columns)) {
            out.push_back(pixel.b);
            out.push_back(pixel.g);
            out.push_back(pixel.r);
        }
        out.insert(out.end(), padding, 0);
    }
    return out;
}

bool writeFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a late error such as a full disk still reaches the check. A
    // file that could not be opened also gives false.
    file.close();
    return !file.fail();
}

}  // namespace bmp
