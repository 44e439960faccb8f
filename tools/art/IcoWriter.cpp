/*
 * Builds an icon file in memory. Each picture is encoded twice, with 8 and with 4 bits a pixel,
 * before anything is written, because the directory at the front states the length and offset of
 * each encoded image. Colour rows and mask rows go through the same bit packer.
 */
#include "tools/art/IcoWriter.h"

#include <cstddef>

#include "platform/bmp/BmpWriter.h"
#include "tools/art/Palette.h"

namespace art {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Counts from the start of the row, so the padding does not depend on what b held before it.
void padToFour(Bytes& b, std::size_t rowStart) {
    while ((b.size() - rowStart) % 4 != 0) b.push_back(0);
}

// Packs a row of values of bitCount bits each, high bits first, padded to four bytes.
template <typename ValueAt>
void appendPackedRow(Bytes& b, int width, int bitCount, ValueAt valueAt) {
    // bitCount must divide 8, since a byte is written when exactly 8 bits are pending, and each
    // value must fit in bitCount bits. With 4 bits, 3 then 10 become 0x3A.
    const std::size_t rowStart = b.size();
    unsigned pending = 0;
    int bits = 0;
    for (int x = 0; x < width; ++x) {
        pending = (pending << bitCount) | valueAt(x);
        bits += bitCount;
        if (bits == 8) {
            b.push_back(static_cast<std::uint8_t>(pending));
            pending = 0;
            bits = 0;
        }
    }
    // Left-over bits move to the high end of the last byte: 101 becomes 0xA0.
    if (bits > 0) b.push_back(static_cast<std::uint8_t>(pending << (8 - bits)));
    padToFour(b, rowStart);
}

// One BMP-in-ICO image: header with doubled height, palette, colour rows, then the mask rows.
Bytes iconImage(const QImage& image, int bitCount) {
    const int size = image.width();
    const Indexed indexed = quantize(image, std::size_t{1} << bitCount);
    // Row lengths rounded up to four bytes, as appendPackedRow pads them; the two must agree, for
    // imageBytes is computed from these. 48 pixels take 24 bytes at 4 bits and 8 in the mask.
    const int colourRow = (size * bitCount + 31) / 32 * 4;
    const int maskRow = (size + 31) / 32 * 4;
    Bytes b;
    bmp::appendInfoHeader(b,
                          {.width = size,
                           .height = size * 2,
                           .bitCount = static_cast<std::uint16_t>(bitCount),
                           .imageBytes = static_cast<std::uint32_t>((colourRow + maskRow) * size)});
    // The table is filled up with black to 16 or 256 entries, so the pixel rows start where a full
    // palette ends. Entries are stored blue, green, red, zero.
    for (std::size_t i = 0; i < (std::size_t{1} << bitCount); ++i) {
        const Colour c = i < indexed.palette.size() ? indexed.palette[i] : Colour{0, 0, 0};
        b.push_back(static_cast<std::uint8_t>(c[2]));
        b.push_back(static_cast<std::uint8_t>(c[1]));
        b.push_back(static_cast<std::uint8_t>(c[0]));
        b.push_back(0);
    }
    // A positive height in a BMP header means rows from the bottom up; the mask follows the same
    // order.
    for (int y = size - 1; y >= 0; --y) {
        appendPackedRow(b, size, bitCount, [&](int x) {
            return static_cast<unsigned>(indexed.indices[static_cast<std::size_t>(y * size + x)]);
        });
    }
    // A mask bit of 1 lets the background show, 0 takes the colour pixel.
    for (int y = size - 1; y >= 0; --y) {
        appendPackedRow(b, size, 1, [&](int x) { return opaque(image.pixel(x, y)) ? 0u : 1u; });
    }
    return b;
}

}  // namespace

std::vector<std::uint8_t> encodeIco(const std::vector<QImage>& images) {
    struct Entry {
        int size;
        int bitCount;
        Bytes data;
    };
    std::vector<Entry> entries;
    for (const QImage& image : images) {
        for (int bitCount : {8, 4})
            entries.push_back({image.width(), bitCount, iconImage(image, bitCount)});
    }
    Bytes b;
    bmp::appendLittleEndian(b, 0, 2);
    bmp::appendLittleEndian(b, 1, 2);  // icon, not cursor
    bmp::appendLittleEndian(b, static_cast<std::uint32_t>(entries.size()), 2);
    // The header takes 6 bytes and each directory entry 16: three pictures make six entries, so
    // the first image starts at 102.
    auto offset = static_cast<std::uint32_t>(6 + 16 * entries.size());
    for (const Entry& e : entries) {
        // Width and height have one byte each, hence the limit on the picture's side.
        b.push_back(static_cast<std::uint8_t>(e.size));
        b.push_back(static_cast<std::uint8_t>(e.size));
        b.push_back(e.bitCount == 4 ? 16 : 0);  // 0 stands for 256 colours and more
        b.push_back(0);
        bmp::appendLittleEndian(b, 1, 2);  // planes
        bmp::appendLittleEndian(b, static_cast<std::uint32_t>(e.bitCount), 2);
        bmp::appendLittleEndian(b, static_cast<std::uint32_t>(e.data.size()), 4);
        bmp::appendLittleEndian(b, offset, 4);
        offset += static_cast<std::uint32_t>(e.data.size());
    }
    for (const Entry& e : entries) b.insert(b.end(), e.data.begin(), e.data.end());
    return b;
}

}  // namespace art
