#pragma once
// Writes uncompressed 24-bit .bmp files, and the headers of any .bmp, with nothing but the
// standard library, so that every build of every program writes the same bytes.

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace bmp {

// Pixels per metre in the info header.
constexpr std::int32_t k72Dpi = 2835;
constexpr std::int32_t k100Dpi = 3937;

constexpr std::uint32_t kFileHeaderBytes = 14;
constexpr std::uint32_t kInfoHeaderBytes = 40;

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    bool operator==(const Rgb&) const = default;
};

// The fields of the 40-byte info header (BITMAPINFOHEADER). Planes is always 1, and the
// density is the same across and down.
struct InfoHeader {
    std::int32_t width = 0;
    std::int32_t height = 0;  // positive: rows stored bottom-up
    std::uint16_t bitCount = 24;
    std::uint32_t compression = 0;
    std::uint32_t imageBytes = 0;
    std::int32_t pixelsPerMetre = k72Dpi;
    std::uint32_t coloursUsed = 0;
};

// Appends value's low `bytes` bytes, least significant first.
void appendLittleEndian(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes);
// The 14-byte file header: "BM", the file's size and where the pixel data starts.
void appendFileHeader(std::vector<std::uint8_t>& out, std::uint32_t fileBytes,
                      std::uint32_t pixelOffset);
void appendInfoHeader(std::vector<std::uint8_t>& out, const InfoHeader& header);

// Bytes in one stored row, padded to a multiple of four, of a picture width pixels wide at
// bitCount bits a pixel.
[[nodiscard]] std::uint64_t rowBytes(std::int32_t width, std::uint16_t bitCount);

// The whole file of a 24-bit picture. pixels: width x height, row by row from the top. Throws
// std::invalid_argument when a side is below 1, the file would pass 4 GiB or the count does
// not match.
[[nodiscard]] std::vector<std::uint8_t> encode(std::int32_t width, std::int32_t height,
                                               std::span<const Rgb> pixels,
                                               std::int32_t pixelsPerMetre = k72Dpi);

// Writes bytes to path, replacing what is there; false when the file cannot be written.
[[nodiscard]] bool writeFile(const std::filesystem::path& path,
                             std::span<const std::uint8_t> bytes);

}  // namespace bmp
