#include "platform/blit/ImageLoader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QSize>
#include <cerrno>
#include <cstdlib>
#include <new>

#include "platform/blit/Colour.h"

namespace gdi {
namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int descriptor) : m_descriptor(descriptor) {}
    ~FileDescriptor() {
        if (m_descriptor >= 0) ::close(m_descriptor);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_descriptor; }

private:
    int m_descriptor{-1};
};

// The whole file, if it is a regular file of at most maxBitmapFileBytes. O_NONBLOCK keeps the
// open from waiting on a FIFO; fstat then refuses the FIFO, devices and directories.
std::optional<QByteArray> readRegularFile(const std::string& path) {
    if (path.empty() || path.find('\0') != std::string::npos) return std::nullopt;
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.get() < 0) return std::nullopt;
    struct stat status {};
    if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    if (status.st_size > maxBitmapFileBytes) return std::nullopt;

    QByteArray data(qsizetype(status.st_size), Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < data.size()) {
        const ssize_t got =
            ::read(file.get(), data.data() + filled, std::size_t(data.size() - filled));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::nullopt;
        if (got == 0) break;  // the file shrank after fstat
        filled += got;
    }
    data.truncate(filled);
    return data;
}

// Qt 6.4 reports a top-down image's height as negative before reading; the pixels to be
// allocated are the same either way.
bool sizeAllowed(QSize size) {
    const std::int64_t width = std::abs(std::int64_t{size.width()});
    const std::int64_t height = std::abs(std::int64_t{size.height()});
    return width >= 1 && height >= 1 && width <= maxImageSide && height <= maxImageSide &&
           width * height * 4 <= std::int64_t{imageAllocationLimitMegabytes} << 20;
}

// The limit is process-wide in Qt; it is set once, at the first load.
void limitDecoderAllocation() {
    static const bool limited = [] {
        QImageReader::setAllocationLimit(imageAllocationLimitMegabytes);
        return true;
    }();
    (void)limited;
}

// The file header's offset of the pixel data (bytes 10 to 13) lies inside the file. Past the
// end there are no pixels at all, and the decoder would return an image of nothing but fill.
bool pixelsInsideFile(const QByteArray& data) {
    if (data.size() < 14) return false;
    std::uint32_t offset = 0;
    for (int i = 13; i >= 10; --i) offset = offset << 8 | std::uint8_t(data[i]);
    return offset < std::uint64_t(data.size());
}

std::optional<Bitmap> decodeBmp(const QByteArray& data) {
    // A PNG or anything else renamed to .bmp stops here.
    if (data.size() < 2 || data[0] != 'B' || data[1] != 'M') return std::nullopt;
    if (!pixelsInsideFile(data)) return std::nullopt;

    QBuffer buffer;
    buffer.setData(data);
    if (!buffer.open(QIODevice::ReadOnly)) return std::nullopt;
    QImageReader reader(&buffer, "bmp");
    reader.setAutoDetectImageFormat(false);
    limitDecoderAllocation();
    const QSize declared = reader.size();
    if (!sizeAllowed(declared)) return std::nullopt;

    // The decoder leaves the pixels that a short file or a run-length jump never reaches as the
    // allocator gave them. It decodes into an image of its own size and format when handed one,
    // so it gets one already cleared: those pixels come out 0, the same on every load.
    QImage image;
    if (reader.imageFormat() != QImage::Format_Invalid) {
        image =
            QImage(std::abs(declared.width()), std::abs(declared.height()), reader.imageFormat());
        image.fill(0);
    }
    if (!reader.read(&image) || image.isNull() || !sizeAllowed(image.size())) {
        return std::nullopt;
    }
    image = std::move(image).convertToFormat(QImage::Format_RGB32);
    if (image.isNull()) return std::nullopt;

    std::optional<Bitmap> bitmap =
        Bitmap::create(Bitmap::Format::Colour, image.width(), image.height());
    if (!bitmap) return std::nullopt;
    for (std::int32_t y = 0; y < bitmap->height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        std::uint32_t* row = bitmap->colourRow(y);
        for (std::int32_t x = 0; x < bitmap->width(); ++x) row[x] = line[x] & whiteRgb;
    }
    return bitmap;
}

}  // namespace

std::optional<Bitmap> loadBitmapFile(const std::string& path) {
    try {
        const std::optional<QByteArray> data = readRegularFile(path);
        if (!data) return std::nullopt;
        return decodeBmp(*data);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

}  // namespace gdi
