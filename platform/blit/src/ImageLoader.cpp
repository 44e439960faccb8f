#include "ImageLoader.h"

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

LoadFailure sizeFailure(ImageSize size) {
    if (size.width < 1 || size.height < 1) return LoadFailure::NotABitmapFile;
    if (size.width > maxImageSide || size.height > maxImageSide ||
        std::int64_t{size.width} * size.height > maxImagePixels) {
        return LoadFailure::TooLarge;
    }
    return LoadFailure::None;
}

LoadedBitmap refused(LoadFailure failure) {
    return {std::nullopt, failure};
}

// The size to decode the file at, once it has passed every check that comes before decoding.
std::variant<ImageSize, LoadFailure> checkedSize(std::span<const std::uint8_t> data,
                                                 const ImageDecoder& decoder) {
    if (!isBitmapFile(data)) return LoadFailure::NotABitmapFile;
    const std::optional<ImageSize> size = decoder.declaredSize(data);
    if (!size) return LoadFailure::RefusedByDecoder;
    if (const LoadFailure failure = sizeFailure(*size); failure != LoadFailure::None) {
        return failure;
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
        for (std::int32_t x = 0; x < bitmap->width(); ++x) row[x] &= whiteRgb;
    }
    return {std::move(bitmap), LoadFailure::None};
}

}  // namespace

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
