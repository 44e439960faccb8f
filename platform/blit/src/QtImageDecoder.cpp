// The Linux desktop's decoder behind the loader's seam: Qt's BMP reader, with its allocation
// limit set to the loader's pixel limit.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QSize>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>

#include "ImageDecoder.h"
#include "ImageLoader.h"

namespace gdi {
namespace {

constexpr int kAllocationLimitMegabytes = int(kMaxImagePixels * 4 >> 20);

// The limit is process-wide in Qt; it is set once, at the first load.
void limitDecoderAllocation() {
    static const bool limited = [] {
        QImageReader::setAllocationLimit(kAllocationLimitMegabytes);
        return true;
    }();
    (void)limited;
}

// Reads file without copying it; the reader must not outlive it.
class BmpReader {
public:
    explicit BmpReader(std::span<const std::uint8_t> file)
        : m_bytes(QByteArray::fromRawData(reinterpret_cast<const char*>(file.data()),
                                          qsizetype(file.size()))),
          m_buffer(&m_bytes),
          m_reader(&m_buffer, "bmp") {
        m_buffer.open(QIODevice::ReadOnly);
        m_reader.setAutoDetectImageFormat(false);
        limitDecoderAllocation();
    }
    QImageReader& reader() { return m_reader; }

private:
    QByteArray m_bytes;
    QBuffer m_buffer;
    QImageReader m_reader;
};

class QtImageDecoder : public ImageDecoder {
public:
    std::optional<ImageSize> declaredSize(std::span<const std::uint8_t> file) const override {
        BmpReader bmp(file);
        // Qt 6.4 reports a top-down image's height as negative before reading.
        const QSize size = bmp.reader().size();
        if (size == QSize()) return std::nullopt;
        return ImageSize{std::abs(size.width()), std::abs(size.height())};
    }

    bool decode(std::span<const std::uint8_t> file, const PixelView& pixels) const override {
        BmpReader bmp(file);
        QImageReader& reader = bmp.reader();
        // The reader leaves the pixels that a short file or a run-length jump never reaches as
        // the allocator gave them. It decodes into an image of its own size and format when
        // handed one, so it gets one already cleared: those pixels come out 0.
        QImage image;
        if (reader.imageFormat() != QImage::Format_Invalid) {
            image = QImage(pixels.width, pixels.height, reader.imageFormat());
            image.fill(0);
        }
        if (!reader.read(&image) || image.size() != QSize(pixels.width, pixels.height)) {
            return false;
        }
        image = std::move(image).convertToFormat(QImage::Format_RGB32);
        if (image.isNull()) return false;
        for (std::int32_t y = 0; y < pixels.height; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            std::copy_n(line, pixels.width, pixels.pixels + std::ptrdiff_t(y) * pixels.stride);
        }
        return true;
    }
};

}  // namespace

const ImageDecoder& platformDecoder() {
    static const QtImageDecoder decoder;
    return decoder;
}

}  // namespace gdi
