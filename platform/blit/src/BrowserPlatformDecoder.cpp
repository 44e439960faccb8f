// The page's decoder: the browser's, and what the page calls to prepare it. Before it starts the
// demonstration with a picture, the page writes the file where the program will load it from,
// asks whether the loader would decode it, and if so has the browser decode it and hands the
// pixels over with the file's bytes.

#include <emscripten.h>

#include <cstddef>
#include <span>
#include <string>

#include "BrowserImageDecoder.h"
#include "ImageLoader.h"

namespace gdi {
namespace {

BrowserImageDecoder& browserDecoder() {
    static BrowserImageDecoder decoder;
    return decoder;
}

std::span<const std::uint8_t> bytes(const std::uint8_t* data, int length) {
    if (data == nullptr || length <= 0) return {};
    return {data, std::size_t(length)};
}

}  // namespace

const ImageDecoder& platformDecoder() {
    return browserDecoder();
}

}  // namespace gdi

extern "C" {

// What the loader would do with the file at path before decoding it: 0 when it would ask the
// decoder to decode it, otherwise the gdi::LoadFailure for which it refuses the file.
EMSCRIPTEN_KEEPALIVE int moravel_image_check(const char* path) {
    if (path == nullptr) return static_cast<int>(gdi::LoadFailure::CannotBeOpened);
    return static_cast<int>(gdi::checkBitmapFile(path, gdi::platformDecoder()));
}

// The browser's decoding of the file's bytes: RGBA, rows top-down. No pixels (rgba null): the
// browser could not decode the file. Returns 1 when the pixels are held.
EMSCRIPTEN_KEEPALIVE int moravel_image_decoded(const std::uint8_t* file, int fileLength, int width,
                                               int height, const std::uint8_t* rgba,
                                               int rgbaLength) {
    if (rgba == nullptr) {
        gdi::browserDecoder().forget();
        return 0;
    }
    return gdi::browserDecoder().hold(gdi::bytes(file, fileLength), width, height,
                                      gdi::bytes(rgba, rgbaLength))
               ? 1
               : 0;
}

}  // extern "C"
