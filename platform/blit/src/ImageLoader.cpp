#include "ImageLoader.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <span>
#include <variant>
#include <vector>

#include "Colour.h"
#include "RegularFile.h"

namespace gdi {
namespace {

// A PNG or anything else renamed to .bmp stops at the signature. The file header's offset of
// the pixel data (bytes 10 to 13) must lie inside the file: past the end, or at it, there are no
// pixels at all, and a decoder would return an image of nothing but fill.
bool isBitmapFile(std::span<const std::uint8_t> data) {
    if (data.size() < 14 || data[0] != 'B' || data[1] != 'M') return false;
    std::uint32_t offset = 0;
    for (int i = 13; i >= 10; --i) offset = offset << 8 | data[std::size_t(i)];
    return offset < data.size();
}

std::uint32_t readU32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 |
           std::uint32_t{bytes[at + 2]} << 16 | std::uint32_t{bytes[at + 3]} << 24;
}

std::uint16_t readU16(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

// The file header is 14 bytes; the info header that follows starts with its own size: 12 for
// the core header, 16 or more for the later ones.
constexpr std::size_t kFileHeaderBytes = 14;
constexpr std::uint32_t kCoreHeaderBytes = 12;
constexpr std::uint32_t kShortestInfoHeaderBytes = 16;

std::int32_t rows(std::int32_t height) {
    if (height == std::numeric_limits<std::int32_t>::min()) {
        return std::numeric_limits<std::int32_t>::max();
    }
    return height < 0 ? -height : height;
}

LoadFailure sizeFailure(ImageSize size) {
    if (size.width < 1 || size.height < 1) return LoadFailure::NotABitmapFile;
    if (size.width > kMaxImageSide || size.height > kMaxImageSide ||
        std::int64_t{size.width} * size.height > kMaxImagePixels) {
        return LoadFailure::TooLarge;
    }
    return LoadFailure::None;
}

LoadedBitmap refused(LoadFailure failure) {
    return {std::nullopt, failure};
}

// The size to decode the file at, once it has passed every check that comes before decoding.
// The header's size and the limits come first, read here, so that a file gives the same reason
// whichever decoder is behind the loader; only then is the decoder asked whether it reads the
// header, and the same size, itself.
std::variant<ImageSize, LoadFailure> checkedSize(std::span<const std::uint8_t> data,
                                                 const ImageDecoder& decoder) {
    if (!isBitmapFile(data)) return LoadFailure::NotABitmapFile;
    const std::optional<ImageSize> size = declaredBitmapSize(data);
    if (!size) return LoadFailure::RefusedByDecoder;
    if (const LoadFailure failure = sizeFailure(*size); failure != LoadFailure::None) {
        return failure;
    }
    const std::optional<ImageSize> decoders = decoder.declaredSize(data);
    if (!decoders || decoders->width != size->width || decoders->height != size->height) {
        return LoadFailure::RefusedByDecoder;
    }
    return *size;
}

LoadedBitmap decodeBitmapFile(std::span<const std::uint8_t> data, const ImageDecoder& decoder) {
    const std::variant<ImageSize, LoadFailure> checked = checkedSize(data, decoder);
    if (const LoadFailure* failure = std::get_if<LoadFailure>(&checked)) return refused(*failure);
    const ImageSize size = std::get<ImageSize>(checked);

    // All 0 from the start, so that pixels the decoder does not reach are 0 on every load.
    std::optional<Bitmap> bitmap = Bitmap::create(Bitmap::Format::Colour, size.width, size.height);
    if (!bitmap) return refused(LoadFailure::TooLarge);
    const PixelView pixels{bitmap->colourRow(0), bitmap->width(), bitmap->height(),
                           bitmap->stride()};
    if (!decoder.decode(data, pixels)) return refused(LoadFailure::RefusedByDecoder);
    for (std::int32_t y = 0; y < bitmap->height(); ++y) {
        std::uint32_t* row = bitmap->colourRow(y);
        for (std::int32_t x = 0; x < bitmap->width(); ++x) row[x] &= kWhiteRgb;
    }
    return {std::move(bitmap), LoadFailure::None};
}

}  // namespace

std::optional<ImageSize> declaredBitmapSize(std::span<const std::uint8_t> file) {
    if (file.size() < kFileHeaderBytes + 4) return std::nullopt;
    const std::uint32_t header = readU32(file, kFileHeaderBytes);
    if (header == kCoreHeaderBytes) {
        if (file.size() < kFileHeaderBytes + kCoreHeaderBytes) return std::nullopt;
        return ImageSize{readU16(file, 18), readU16(file, 20)};
    }
    if (header < kShortestInfoHeaderBytes || file.size() < 26) return std::nullopt;
    const auto width = static_cast<std::int32_t>(readU32(file, 18));
    const auto height = static_cast<std::int32_t>(readU32(file, 22));
    if (width < 0) return std::nullopt;
    return ImageSize{width, rows(height)};
}

LoadedBitmap loadBitmapFile(const std::string& path, const ImageDecoder& decoder) {
    try {
        std::variant<FileBytes, LoadFailure> data = readRegularFile(path);
        if (const LoadFailure* failure = std::get_if<LoadFailure>(&data)) return refused(*failure);
        return decodeBitmapFile(std::get<FileBytes>(data), decoder);
    } catch (const std::bad_alloc&) {
        return refused(LoadFailure::TooLarge);
    }
}

LoadFailure checkBitmapFile(const std::string& path, const ImageDecoder& decoder) {
    try {
        std::variant<FileBytes, LoadFailure> data = readRegularFile(path);
        if (const LoadFailure* failure = std::get_if<LoadFailure>(&data)) return *failure;
        const std::variant<ImageSize, LoadFailure> checked =
            checkedSize(std::get<FileBytes>(data), decoder);
        const LoadFailure* failure = std::get_if<LoadFailure>(&checked);
        return failure != nullptr ? *failure : LoadFailure::None;
    } catch (const std::bad_alloc&) {
        return LoadFailure::TooLarge;
    }
}

}  // namespace gdi
