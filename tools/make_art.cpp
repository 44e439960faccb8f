// Draws the demonstration's pictures: the ball sheet the program loads, its icon in the classic
// palettized forms and in full colour, and a preview for checking the ball by eye.
//
// Usage: make_art <output folder>

#include <QColor>
#include <QImage>
#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Rgb {
    double r = 0, g = 0, b = 0;
};

Rgb operator+(Rgb a, Rgb b) {
    return {a.r + b.r, a.g + b.g, a.b + b.b};
}
Rgb operator*(Rgb a, double k) {
    return {a.r * k, a.g * k, a.b * k};
}
Rgb mix(Rgb a, Rgb b, double t) {
    return a * (1 - t) + b * t;
}

// The program paints its field in this colour, so the ball's edge is blended towards it.
constexpr Rgb kStage{24, 186, 239};

constexpr Rgb kBallLit{250, 112, 38};
// Shadows shift towards crimson rather than brown so the ball stays bright and the outline
// remains the darkest thing on it.
constexpr Rgb kBallShadow{146, 30, 34};
constexpr Rgb kBallOutline{70, 12, 10};
constexpr Rgb kBoxFrame{30, 44, 92};
constexpr Rgb kBoxFrameLight{78, 100, 160};

struct Vec3 {
    double x, y, z;
};
Vec3 normalized(Vec3 v) {
    const double n = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x / n, v.y / n, v.z / n};
}
// Upper left and towards the viewer; image y grows downwards.
const Vec3 kLight = normalized({-0.6, -0.7, 0.75});
const Vec3 kHalfway = normalized({kLight.x, kLight.y, kLight.z + 1});

// Colour of the lit sphere at (nx, ny) in the unit disc.
Rgb shadeSphere(double nx, double ny) {
    const double nz = std::sqrt(std::max(0.0, 1 - nx * nx - ny * ny));
    const double diffuse = std::max(0.0, nx * kLight.x + ny * kLight.y + nz * kLight.z);
    const double facing = std::max(0.0, nx * kHalfway.x + ny * kHalfway.y + nz * kHalfway.z);
    const double shine = std::pow(facing, 48);
    const Rgb lit = mix(kBallShadow, kBallLit, std::min(1.0, diffuse * 1.08));
    // The highlight stops short of pure white so no ball pixel can be mistaken for a masked one.
    return mix(lit, Rgb{255, 246, 228}, std::min(1.0, shine * 0.95));
}

struct Disc {
    double cx, cy, radius, outline;
};

// Ball colour at a point, or nothing when the point is outside the disc.
bool ballAt(const Disc& d, double x, double y, Rgb& out) {
    const double dx = x - d.cx, dy = y - d.cy;
    const double dist = std::sqrt(dx * dx + dy * dy);
    if (dist >= d.radius) return false;
    out = dist >= d.radius - d.outline ? kBallOutline : shadeSphere(dx / d.radius, dy / d.radius);
    return true;
}

std::uint8_t channel(double v) {
    return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

// ---- Little-endian file building -------------------------------------------------------------

class Bytes {
public:
    void u8(unsigned v) { data_.push_back(static_cast<std::uint8_t>(v)); }
    void u16(unsigned v) {
        u8(v & 0xff);
        u8((v >> 8) & 0xff);
    }
    void u32(std::uint32_t v) {
        u16(v & 0xffff);
        u16(v >> 16);
    }
    void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
    void pad4(std::size_t rowStart) {
        while ((data_.size() - rowStart) % 4 != 0) u8(0);
    }
    void append(const Bytes& other) {
        data_.insert(data_.end(), other.data_.begin(), other.data_.end());
    }
    std::size_t size() const { return data_.size(); }
    const std::vector<std::uint8_t>& data() const { return data_; }

private:
    std::vector<std::uint8_t> data_;
};

void writeFile(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data().data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

void bitmapInfoHeader(Bytes& b, int width, int height, int bitCount, std::uint32_t imageSize) {
    b.u32(40);
    b.i32(width);
    b.i32(height);
    b.u16(1);
    b.u16(static_cast<unsigned>(bitCount));
    b.u32(0);  // uncompressed
    b.u32(imageSize);
    b.i32(2835);  // 72 dpi
    b.i32(2835);
    b.u32(0);
    b.u32(0);
}

// ---- The ball sheet --------------------------------------------------------------------------

constexpr int kBallSize = 32;
constexpr int kSamples = 8;

struct Pixel {
    std::uint8_t r, g, b;
    bool operator==(const Pixel&) const = default;
};
// Pixels of exactly this colour are see-through in the ball sheet.
constexpr Pixel kKeyPixel{0, 255, 0};

std::vector<Pixel> renderBall() {
    const Disc disc{kBallSize / 2.0, kBallSize / 2.0, kBallSize / 2.0 - 0.5, 1.6};
    std::vector<Pixel> pixels;
    for (int y = 0; y < kBallSize; ++y) {
        for (int x = 0; x < kBallSize; ++x) {
            Rgb sum;
            int inside = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    Rgb c;
                    const double px = x + (sx + 0.5) / kSamples, py = y + (sy + 0.5) / kSamples;
                    if (ballAt(disc, px, py, c)) {
                        ++inside;
                    } else {
                        c = kStage;
                    }
                    sum = sum + c;
                }
            }
            if (inside == 0) {
                pixels.push_back(kKeyPixel);
                continue;
            }
            const Rgb c = sum * (1.0 / (kSamples * kSamples));
            pixels.push_back({channel(c.r), channel(c.g), channel(c.b)});
        }
    }
    return pixels;
}

void writeBallBmp(const std::filesystem::path& path, const std::vector<Pixel>& pixels) {
    constexpr std::uint32_t kRowBytes = (kBallSize * 3 + 3) / 4 * 4;
    constexpr std::uint32_t kImageSize = kRowBytes * kBallSize;
    Bytes b;
    b.u8('B');
    b.u8('M');
    b.u32(14 + 40 + kImageSize);
    b.u16(0);
    b.u16(0);
    b.u32(14 + 40);
    bitmapInfoHeader(b, kBallSize, kBallSize, 24, kImageSize);
    for (int y = kBallSize - 1; y >= 0; --y) {
        const std::size_t rowStart = b.size();
        for (int x = 0; x < kBallSize; ++x) {
            const Pixel& p = pixels[static_cast<std::size_t>(y * kBallSize + x)];
            b.u8(p.b);
            b.u8(p.g);
            b.u8(p.r);
        }
        b.pad4(rowStart);
    }
    writeFile(path, b);
}

// ---- The icon: molecules in a box ------------------------------------------------------------

struct Streak {
    double x0, y0, x1, y1, width;
};

struct IconLayout {
    int size;
    double boxLeft, boxTop, boxRight, boxBottom;
    double frame;     // frame thickness
    double corner;    // outer corner radius
    bool innerBevel;  // a lighter line inside the frame, only where there is room
    std::vector<Disc> balls;
    std::vector<Streak> streaks;  // motion lines trailing a ball, drawn under the balls
};

// Hand placed per size so that edges land on whole pixels and the balls stay apart at 16 px.
// The balls sit off any grid so the picture does not read as the face of a die.
std::vector<IconLayout> iconLayouts() {
    return {
        {48,
         3,
         3,
         45,
         45,
         3,
         4,
         true,
         {{20, 14.5, 6.2, 1.2}, {33, 23, 6.2, 1.2}, {14.5, 33, 6.2, 1.2}, {32, 37, 4.4, 1.0}},
         {{10, 11.5, 13, 11.5, 1.3}, {7.5, 14.5, 12.3, 14.5, 1.3}, {10, 17.5, 13, 17.5, 1.3}}},
        {32,
         2,
         2,
         30,
         30,
         2,
         3,
         false,
         {{14, 10, 4.6, 1.0}, {22.5, 19.5, 4.6, 1.0}, {10, 22.5, 4.6, 1.0}},
         {{5, 8.5, 9, 8.5, 1.2}, {5, 11.5, 8.5, 11.5, 1.2}}},
        {16,
         0,
         1,
         16,
         15,
         1,
         1.5,
         false,
         {{4.6, 5.6, 2.6, 0.7}, {11.4, 6.2, 2.6, 0.7}, {7.6, 11.4, 2.6, 0.7}},
         {}},
    };
}

double segmentDistance(const Streak& s, double x, double y) {
    const double dx = s.x1 - s.x0, dy = s.y1 - s.y0;
    const double t =
        std::clamp(((x - s.x0) * dx + (y - s.y0) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot(x - (s.x0 + t * dx), y - (s.y0 + t * dy));
}

double roundedBoxDistance(const IconLayout& l, double x, double y, double inset) {
    // Signed distance to the box shrunk by inset, with the corner radius shrunk alike.
    const double r = std::max(0.0, l.corner - inset);
    const double left = l.boxLeft + inset + r, right = l.boxRight - inset - r;
    const double top = l.boxTop + inset + r, bottom = l.boxBottom - inset - r;
    const double qx = std::max({left - x, x - right, 0.0});
    const double qy = std::max({top - y, y - bottom, 0.0});
    const double outside = std::sqrt(qx * qx + qy * qy);
    const double inside =
        std::min(0.0, std::max(std::max(left - x, x - right), std::max(top - y, y - bottom)));
    return outside + inside - r;
}

struct Rgba {
    Rgb c;
    double a = 0;
};

Rgba iconAt(const IconLayout& l, double x, double y) {
    if (roundedBoxDistance(l, x, y, 0) > 0) return {};
    for (const Disc& d : l.balls) {
        Rgb c;
        if (ballAt(d, x, y, c)) return {c, 1};
    }
    if (roundedBoxDistance(l, x, y, l.frame) <= 0) {
        for (const Streak& s : l.streaks) {
            if (segmentDistance(s, x, y) <= s.width / 2) return {Rgb{226, 246, 255}, 1};
        }
        return {kStage, 1};
    }
    if (l.innerBevel && roundedBoxDistance(l, x, y, l.frame - 1) <= 0) return {kBoxFrameLight, 1};
    return {kBoxFrame, 1};
}

QImage renderIcon(const IconLayout& l) {
    constexpr int kIconSamples = 16;
    QImage image(l.size, l.size, QImage::Format_ARGB32);
    for (int y = 0; y < l.size; ++y) {
        for (int x = 0; x < l.size; ++x) {
            Rgb sum;
            double alpha = 0;
            for (int sy = 0; sy < kIconSamples; ++sy) {
                for (int sx = 0; sx < kIconSamples; ++sx) {
                    const Rgba s =
                        iconAt(l, x + (sx + 0.5) / kIconSamples, y + (sy + 0.5) / kIconSamples);
                    sum = sum + s.c * s.a;
                    alpha += s.a;
                }
            }
            if (alpha == 0) {
                image.setPixel(x, y, 0);
                continue;
            }
            const Rgb c = sum * (1 / alpha);
            const double a = alpha / (kIconSamples * kIconSamples);
            image.setPixel(x, y, qRgba(channel(c.r), channel(c.g), channel(c.b), channel(a * 255)));
        }
    }
    return image;
}

// ---- Palettes for the classic icon images ----------------------------------------------------

using Colour = std::array<int, 3>;

struct ColourCount {
    Colour colour;
    long count;
};

// Median cut over the distinct colours; the box with the widest spread is split first so that
// small but distinct areas such as the highlight keep a colour of their own.
std::vector<Colour> medianCut(std::vector<ColourCount> colours, std::size_t wanted) {
    struct Box {
        std::vector<ColourCount> items;
        int axis = 0;
        int spread = 0;
    };
    auto measure = [](Box& box) {
        box.spread = -1;
        for (int axis = 0; axis < 3; ++axis) {
            int lo = 255, hi = 0;
            for (const auto& item : box.items) {
                lo = std::min(lo, item.colour[static_cast<std::size_t>(axis)]);
                hi = std::max(hi, item.colour[static_cast<std::size_t>(axis)]);
            }
            if (hi - lo > box.spread) {
                box.spread = hi - lo;
                box.axis = axis;
            }
        }
    };
    std::vector<Box> boxes(1);
    boxes[0].items = std::move(colours);
    measure(boxes[0]);
    while (boxes.size() < wanted) {
        auto widest = std::max_element(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) {
            return a.spread < b.spread;
        });
        if (widest->spread <= 0) break;
        const auto axis = static_cast<std::size_t>(widest->axis);
        auto& items = widest->items;
        std::sort(items.begin(), items.end(), [axis](const ColourCount& a, const ColourCount& b) {
            return a.colour[axis] < b.colour[axis];
        });
        long total = 0;
        for (const auto& item : items) total += item.count;
        long running = 0;
        std::size_t cut = 1;
        for (; cut < items.size() - 1; ++cut) {
            running += items[cut - 1].count;
            if (running * 2 >= total) break;
        }
        Box upper;
        upper.items.assign(items.begin() + static_cast<std::ptrdiff_t>(cut), items.end());
        items.resize(cut);
        measure(*widest);
        measure(upper);
        boxes.push_back(std::move(upper));
    }
    std::vector<Colour> palette;
    for (const Box& box : boxes) {
        double r = 0, g = 0, b = 0, n = 0;
        for (const auto& item : box.items) {
            const auto w = static_cast<double>(item.count);
            r += item.colour[0] * w;
            g += item.colour[1] * w;
            b += item.colour[2] * w;
            n += w;
        }
        palette.push_back({static_cast<int>(std::lround(r / n)),
                           static_cast<int>(std::lround(g / n)),
                           static_cast<int>(std::lround(b / n))});
    }
    return palette;
}

// Classic icons have only an on/off mask, so a pixel counts as opaque from half coverage up.
bool opaque(QRgb p) {
    return qAlpha(p) >= 128;
}

struct Indexed {
    std::vector<Colour> palette;  // entry 0 is black, what see-through pixels carry
    std::vector<int> indices;
};

Indexed quantize(const QImage& image, std::size_t colours) {
    std::map<Colour, long> histogram;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (opaque(p)) ++histogram[{qRed(p), qGreen(p), qBlue(p)}];
        }
    }
    std::vector<ColourCount> distinct;
    for (const auto& [colour, count] : histogram) distinct.push_back({colour, count});
    Indexed out;
    out.palette.push_back({0, 0, 0});
    for (const Colour& c : medianCut(std::move(distinct), colours - 1)) out.palette.push_back(c);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (!opaque(p)) {
                out.indices.push_back(0);
                continue;
            }
            int best = 1;
            long bestDistance = -1;
            for (std::size_t i = 1; i < out.palette.size(); ++i) {
                const Colour& c = out.palette[i];
                // Green weighs most, as the eye is most sensitive to it.
                const long dr = c[0] - qRed(p), dg = c[1] - qGreen(p), db = c[2] - qBlue(p);
                const long distance = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
                if (bestDistance < 0 || distance < bestDistance) {
                    bestDistance = distance;
                    best = static_cast<int>(i);
                }
            }
            out.indices.push_back(best);
        }
    }
    return out;
}

// One BMP-in-ICO image: header with doubled height, palette, colour rows, then the mask rows.
Bytes iconImage(const QImage& image, int bitCount) {
    const int size = image.width();
    const Indexed indexed = quantize(image, std::size_t{1} << bitCount);
    const int colourRow = (size * bitCount + 31) / 32 * 4;
    const int maskRow = (size + 31) / 32 * 4;
    Bytes b;
    bitmapInfoHeader(b, size, size * 2, bitCount,
                     static_cast<std::uint32_t>((colourRow + maskRow) * size));
    for (std::size_t i = 0; i < (std::size_t{1} << bitCount); ++i) {
        const Colour c = i < indexed.palette.size() ? indexed.palette[i] : Colour{0, 0, 0};
        b.u8(static_cast<unsigned>(c[2]));
        b.u8(static_cast<unsigned>(c[1]));
        b.u8(static_cast<unsigned>(c[0]));
        b.u8(0);
    }
    for (int y = size - 1; y >= 0; --y) {
        const std::size_t rowStart = b.size();
        unsigned pending = 0;
        int bits = 0;
        for (int x = 0; x < size; ++x) {
            const auto index =
                static_cast<unsigned>(indexed.indices[static_cast<std::size_t>(y * size + x)]);
            pending = (pending << bitCount) | index;
            bits += bitCount;
            if (bits == 8) {
                b.u8(pending);
                pending = 0;
                bits = 0;
            }
        }
        if (bits > 0) b.u8(pending << (8 - bits));
        b.pad4(rowStart);
    }
    for (int y = size - 1; y >= 0; --y) {
        const std::size_t rowStart = b.size();
        unsigned pending = 0;
        int bits = 0;
        for (int x = 0; x < size; ++x) {
            pending = (pending << 1) | (opaque(image.pixel(x, y)) ? 0u : 1u);
            if (++bits == 8) {
                b.u8(pending);
                pending = 0;
                bits = 0;
            }
        }
        if (bits > 0) b.u8(pending << (8 - bits));
        b.pad4(rowStart);
    }
    return b;
}

void writeIco(const std::filesystem::path& path, const std::vector<QImage>& images) {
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
    b.u16(0);
    b.u16(1);  // icon, not cursor
    b.u16(static_cast<unsigned>(entries.size()));
    std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * entries.size());
    for (const Entry& e : entries) {
        b.u8(static_cast<unsigned>(e.size));
        b.u8(static_cast<unsigned>(e.size));
        b.u8(e.bitCount == 4 ? 16 : 0);  // 0 stands for 256 colours and more
        b.u8(0);
        b.u16(1);
        b.u16(static_cast<unsigned>(e.bitCount));
        b.u32(static_cast<std::uint32_t>(e.data.size()));
        b.u32(offset);
        offset += static_cast<std::uint32_t>(e.data.size());
    }
    for (const Entry& e : entries) b.append(e.data);
    writeFile(path, b);
}

// ---- Preview ---------------------------------------------------------------------------------

// Reads the sheet back through an independent decoder and lays it on the stage the way the
// program does, with key green left out.
QImage preview(const std::filesystem::path& ballPath) {
    QImage ball;
    if (!ball.load(QString::fromStdString(ballPath.string()), "BMP"))
        throw std::runtime_error("cannot read back " + ballPath.string());
    ball = ball.convertToFormat(QImage::Format_RGB32);
    QImage stage(320, 200, QImage::Format_RGB32);
    stage.fill(QColor(channel(kStage.r), channel(kStage.g), channel(kStage.b)));
    const QRgb key = qRgb(0, 255, 0);
    const int places[][2] = {{22, 30},  {95, 58},   {118, 70},  {200, 24},  {250, 120},
                             {60, 140}, {160, 150}, {176, 160}, {300, 180}, {-10, 90}};
    for (const auto& place : places) {
        for (int y = 0; y < ball.height(); ++y) {
            for (int x = 0; x < ball.width(); ++x) {
                const int sx = place[0] + x, sy = place[1] + y;
                const QRgb p = ball.pixel(x, y);
                if (p == key || sx < 0 || sy < 0 || sx >= stage.width() || sy >= stage.height())
                    continue;
                stage.setPixel(sx, sy, p);
            }
        }
    }
    return stage.scaled(stage.width() * 2, stage.height() * 2, Qt::IgnoreAspectRatio,
                        Qt::FastTransformation);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    try {
        const std::filesystem::path out(argv[1]);
        std::filesystem::create_directories(out);

        writeBallBmp(out / "ball.bmp", renderBall());

        std::vector<QImage> icons;
        for (const IconLayout& layout : iconLayouts()) {
            icons.push_back(renderIcon(layout));
            const auto name = out / ("moravel-" + std::to_string(layout.size) + ".png");
            if (!icons.back().save(QString::fromStdString(name.string()), "PNG"))
                throw std::runtime_error("cannot write " + name.string());
        }
        writeIco(out / "moravel.ico", icons);

        const auto previewPath = out / "preview.png";
        if (!preview(out / "ball.bmp").save(QString::fromStdString(previewPath.string()), "PNG"))
            throw std::runtime_error("cannot write " + previewPath.string());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_art: %s\n", e.what());
        return 1;
    }
    return 0;
}
