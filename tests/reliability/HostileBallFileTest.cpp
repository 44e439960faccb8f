// The whole program started on hostile ball files. Each case lays out a folder whose ball.bmp
// the test makes itself, and runs moravel-probe on it (`folder DIR`): the window must open with
// its sky-blue field, run 100 ticks and end normally, within 1 GiB of address space in the
// Release tree. A readable image shows balls and makes every surface the balls need; an
// unreadable one shows none and makes none.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "ProbeRun.h"
#include "platform/bmp/BmpWriter.h"

namespace fs = std::filesystem;
using reliability::testing::readFile;
using reliability::testing::writeFile;

namespace {

constexpr std::uint64_t kOneGibibyte = std::uint64_t{1} << 30;
constexpr QRgb kSky = qRgb(24, 186, 239);

// --- Bitmap files, byte by byte ---------------------------------------------------------------

void put(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
}

std::string text(const std::vector<std::uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

// The fields of the 14-byte file header and the 40-byte info header. Zero in pixelOffset means
// the true offset.
struct Header {
    std::int32_t width = 32;
    std::int32_t height = 32;
    std::uint16_t bitCount = 24;
    std::uint32_t compression = 0;
    std::uint32_t colorsUsed = 0;
    std::uint32_t pixelOffset = 0;
};

std::string bitmapFile(const Header& header, const std::string& palette,
                       const std::string& pixels) {
    const auto offset =
        static_cast<std::uint32_t>(bmp::kFileHeaderBytes + bmp::kInfoHeaderBytes + palette.size());
    std::vector<std::uint8_t> headers;
    bmp::appendFileHeader(headers, static_cast<std::uint32_t>(offset + pixels.size()),
                          header.pixelOffset != 0 ? header.pixelOffset : offset);
    bmp::appendInfoHeader(headers, {.width = header.width,
                                    .height = header.height,
                                    .bitCount = header.bitCount,
                                    .compression = header.compression,
                                    .imageBytes = static_cast<std::uint32_t>(pixels.size()),
                                    .coloursUsed = header.colorsUsed});
    return text(headers) + palette + pixels;
}

// Bytes that mean nothing, the same on every run.
std::string noise(std::size_t size) {
    std::string bytes(size, '\0');
    std::uint32_t state = 12345;
    for (char& byte : bytes) {
        state = state * 1103515245 + 12345;
        byte = static_cast<char>(state >> 16);
    }
    return bytes;
}

// A 32 x 32 ball: a red square on the transparent key green.
std::string goodBall() {
    constexpr std::int32_t side = 32;
    std::vector<bmp::Rgb> pixels;
    for (std::int32_t y = 0; y < side; ++y) {
        for (std::int32_t x = 0; x < side; ++x) {
            const bool red = x >= side / 4 && x < side * 3 / 4 && y >= side / 4 && y < side * 3 / 4;
            pixels.push_back(red ? bmp::Rgb{255, 0, 0} : bmp::Rgb{0, 255, 0});
        }
    }
    return text(bmp::encode(side, side, pixels));
}

// A 1-bit image: palette green (transparent) and red; red only at every 64th pixel of every
// 64th row, so that the field stays visible however large the image is and wherever it lies.
std::string dottedImage(std::int32_t width, std::int32_t height) {
    const std::string palette("\x00\xff\x00\x00\x00\x00\xff\x00", 8);
    const auto rowBytes = static_cast<std::size_t>((width + 31) / 32 * 4);
    std::string pixels(rowBytes * static_cast<std::size_t>(height), '\0');
    for (std::size_t row = 0; row < static_cast<std::size_t>(height); row += 64) {
        for (std::size_t byte = 0; byte < rowBytes; byte += 8)
            pixels[row * rowBytes + byte] = '\x80';
    }
    return bitmapFile({.width = width, .height = height, .bitCount = 1}, palette, pixels);
}

std::string header(const Header& fields, std::size_t pixelBytes = 64) {
    return bitmapFile(fields, "", noise(pixelBytes));
}

std::string png() {
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

// The start of a JFIF file: what a renamed photograph begins with.
std::string jpeg() {
    return std::string("\xff\xd8\xff\xe0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 20) +
           noise(200) + std::string("\xff\xd9", 2);
}

std::string palette256() {
    std::string palette;
    for (int i = 0; i < 256; ++i) put(palette, static_cast<std::uint32_t>(i * 0x010101), 4);
    return palette;
}

// RLE8 pixels of a 32 x 4 image whose runs go on past the end of each row.
std::string rlePastTheRow() {
    std::string data;
    for (int row = 0; row < 4; ++row) data += std::string("\xff\x01\xff\x02\x00\x00", 6);
    return data + std::string("\x00\x01", 2);
}

// RLE8 pixels of a 32 x 4 image: ten full rows, a delta far beyond, and no end of bitmap.
std::string rlePastTheImage() {
    std::string data;
    for (int row = 0; row < 10; ++row) data += std::string("\x20\x05\x00\x00", 4);
    return data + std::string("\x00\x02\xff\xff\x20\x07", 6);
}

// --- The cases --------------------------------------------------------------------------------

enum class Outcome {
    Readable,        // the sheet loads: balls show
    Unreadable,      // refused: no balls
    DecoderChooses,  // malformed in a way that a careful decoder may read or refuse
};

const char* nameOf(Outcome outcome) {
    switch (outcome) {
        case Outcome::Readable:
            return "readable";
        case Outcome::Unreadable:
            return "unreadable";
        case Outcome::DecoderChooses:
            return "decoder chooses";
    }
    return "?";
}

struct Case {
    std::string name;
    Outcome outcome;
    std::function<void(const fs::path& ballFile)> make;
};

std::function<void(const fs::path&)> bytes(std::string content) {
    return [content = std::move(content)](const fs::path& file) { writeFile(file, content); };
}

// The large images are made only by the case that writes them.
std::function<void(const fs::path&)> image(std::int32_t width, std::int32_t height) {
    return [=](const fs::path& file) { writeFile(file, dottedImage(width, height)); };
}

const std::vector<Case>& cases() {
    static const std::vector<Case> table = [] {
        const std::string good = goodBall();
        const std::string eightBit =
            bitmapFile({.bitCount = 8}, palette256(), std::string(32 * 32, '\x05'));
        std::vector<Case> all = {
            {"a good 32 x 32 ball", Outcome::Readable, bytes(good)},
            {"the largest image decoded: 2048 x 2048", Outcome::Readable, image(2048, 2048)},
            {"one row more: 2048 x 2049", Outcome::Unreadable, image(2048, 2049)},
            {"16384 x 4096 in an 8 MiB file", Outcome::Unreadable, image(16384, 4096)},
            {"empty", Outcome::Unreadable, bytes("")},
            {"one byte", Outcome::Unreadable, bytes("B")},
            {"only the file header", Outcome::Unreadable, bytes(good.substr(0, 14))},
            {"cut in the info header", Outcome::Unreadable, bytes(good.substr(0, 14 + 20))},
            {"cut in the palette", Outcome::Unreadable, bytes(eightBit.substr(0, 14 + 40 + 100))},
            {"cut in the pixel data", Outcome::DecoderChooses,
             bytes(good.substr(0, good.size() / 2))},
            {"width 0", Outcome::Unreadable, bytes(header({.width = 0}))},
            {"height 0", Outcome::Unreadable, bytes(header({.height = 0}))},
            {"negative width", Outcome::Unreadable, bytes(header({.width = -32}))},
            {"height -2^31", Outcome::Unreadable, bytes(header({.height = INT32_MIN}))},
            {"65535 x 65535", Outcome::Unreadable,
             bytes(header({.width = 65535, .height = 65535}))},
            {"100000 x 1", Outcome::Unreadable, bytes(header({.width = 100000, .height = 1}))},
            {"palette of 2^31 colours", Outcome::Unreadable,
             bytes(bitmapFile({.bitCount = 8, .colorsUsed = 0x80000000u}, palette256(),
                              std::string(32 * 32, '\x05')))},
            {"pixels past the end of the file", Outcome::Unreadable,
             bytes(bitmapFile({.pixelOffset = 0x7ffffff0u}, "", good.substr(54)))},
            {"RLE8 runs past the row", Outcome::DecoderChooses,
             bytes(bitmapFile({.width = 32, .height = 4, .bitCount = 8, .compression = 1},
                              palette256(), rlePastTheRow()))},
            {"RLE8 runs past the image", Outcome::DecoderChooses,
             bytes(bitmapFile({.width = 32, .height = 4, .bitCount = 8, .compression = 1},
                              palette256(), rlePastTheImage()))},
            {"a PNG named ball.bmp", Outcome::Unreadable, bytes(png())},
            {"a JPEG named ball.bmp", Outcome::Unreadable, bytes(jpeg())},
            {"a folder named ball.bmp", Outcome::Unreadable,
             [](const fs::path& file) { fs::create_directory(file); }},
            {"a dangling link", Outcome::Unreadable,
             [](const fs::path& file) { fs::create_symlink(file.parent_path() / "gone", file); }},
            {"a link loop", Outcome::Unreadable,
             [](const fs::path& file) {
                 fs::create_symlink(file.parent_path() / "other", file);
                 fs::create_symlink(file, file.parent_path() / "other");
             }},
            {"a FIFO", Outcome::Unreadable,
             [](const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }},
            {"a link to /dev/zero", Outcome::Unreadable,
             [](const fs::path& file) { fs::create_symlink("/dev/zero", file); }},
            {"300 MB with a good header", Outcome::Unreadable,
             [good](const fs::path& file) {
                 writeFile(file, good);
                 fs::resize_file(file, std::uintmax_t{300} << 20);  // sparse: costs no disk
             }},
        };
        for (const std::uint16_t depth : {0, 2, 7, 64}) {
            all.push_back({"bit depth " + std::to_string(depth), Outcome::Unreadable,
                           bytes(header({.bitCount = depth}, 4096))});
        }
        // Compressions: RLE8, RLE4, bit fields, JPEG, PNG, alpha bit fields, and none known;
        // each at a depth it could go with, over data that is no such thing.
        const struct {
            std::uint32_t compression;
            std::uint16_t depth;
            const char* name;
        } compressions[] = {{1, 8, "RLE8"},     {2, 4, "RLE4"}, {3, 32, "bit fields"},
                            {4, 0, "JPEG"},     {5, 0, "PNG"},  {6, 32, "alpha bit fields"},
                            {99, 24, "unknown"}};
        for (const auto& [compression, depth, name] : compressions) {
            const Outcome outcome =
                compression <= 3 ? Outcome::DecoderChooses : Outcome::Unreadable;
            all.push_back(
                {"compression " + std::to_string(compression) + " (" + name + ")", outcome,
                 bytes(bitmapFile({.bitCount = depth, .compression = compression},
                                  depth == 8 || depth == 4 ? palette256() : std::string(12, '\0'),
                                  noise(2048)))});
        }
        return all;
    }();
    return table;
}

// --- Running the program on them --------------------------------------------------------------

struct Observed {
    reliability::testing::ProbeRun run;
    QJsonObject state;
    QImage window;
};

Observed startOn(const fs::path& folder, const fs::path& scratch) {
    const fs::path script = scratch / "script";
    const fs::path picture = scratch / "window.png";
    writeFile(script, "folder " + folder.string() + "\nload\nkey Ctrl+B\ntimer 100\nstate\n" +
                          "dump window " + picture.string() + "\n");
    reliability::testing::ProbeLimits limits;
#ifndef MORAVEL_SANITIZED
    // The sanitizers' shadow memory needs far more address space than this.
    limits.addressSpaceBytes = kOneGibibyte;
#endif
    Observed observed;
    observed.run = reliability::testing::runProbe(MORAVEL_PROBE, script, scratch, limits);
    const QByteArray line = QByteArray::fromStdString(observed.run.out).split('\n').value(0);
    observed.state = QJsonDocument::fromJson(line).object();
    observed.window = QImage(QString::fromStdString(picture.string()));
    return observed;
}

int cellWidth(const Observed& observed) {
    return observed.state["sheet"].toObject()["cellWidth"].toInt(-1);
}
int cellHeight(const Observed& observed) {
    return observed.state["sheet"].toObject()["cellHeight"].toInt(-1);
}
int liveObjects(const Observed& observed) {
    return observed.state["gdi"].toObject()["objects"].toInt(-1);
}

double skyShare(const QImage& window) {
    std::int64_t sky = 0;
    for (int y = 0; y < window.height(); ++y) {
        for (int x = 0; x < window.width(); ++x)
            sky += (window.pixel(x, y) & 0xFFFFFF) == (kSky & 0xFFFFFF);
    }
    return window.isNull() ? 0.0 : double(sky) / (double(window.width()) * window.height());
}

// "a good 32 x 32 ball" gives AGood32X32Ball.
std::string caseName(const std::string& words) {
    std::string name;
    bool wordStart = true;
    for (const char character : words) {
        if (std::isalnum(static_cast<unsigned char>(character)) == 0) {
            wordStart = true;
            continue;
        }
        name += wordStart ? static_cast<char>(std::toupper(static_cast<unsigned char>(character)))
                          : character;
        wordStart = false;
    }
    return name;
}

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

// What a readable ball and no ball at all leave alive after 100 ticks, found once for the
// cases that a test program runs.
class HostileBallFile : public ::testing::TestWithParam<Case> {
protected:
    static void SetUpTestSuite() {
        s_scratch = std::make_unique<reliability::testing::TemporaryFolder>();
        const fs::path goodFolder = s_scratch->path() / "good";
        const fs::path noneFolder = s_scratch->path() / "none";
        fs::create_directories(goodFolder);
        fs::create_directories(noneFolder);
        writeFile(goodFolder / "ball.bmp", goodBall());
        s_objectsWithBalls = liveObjects(startOn(goodFolder, goodFolder));
        s_objectsWithout = liveObjects(startOn(noneFolder, noneFolder));
    }
    static void TearDownTestSuite() { s_scratch.reset(); }

    static inline std::unique_ptr<reliability::testing::TemporaryFolder> s_scratch;
    static inline int s_objectsWithBalls = -1;
    static inline int s_objectsWithout = -1;
};

TEST_P(HostileBallFile, TheProgramOpensRunsAndShowsBallsOnlyForReadableImages) {
    ASSERT_GT(s_objectsWithBalls, s_objectsWithout);
    const Case& c = GetParam();
    const fs::path folder = s_scratch->path() / caseName(c.name);
    fs::create_directories(folder);
    c.make(folder / "ball.bmp");

    const Observed observed = startOn(folder, s_scratch->path());
    ASSERT_TRUE(observed.run.exited)
        << "ended by signal " << observed.run.signal << " (SIGALRM: it hung)";
    ASSERT_EQ(observed.run.exitStatus, 0) << observed.run.err;
    ASSERT_FALSE(observed.state.isEmpty()) << observed.run.out;
    EXPECT_EQ(observed.state["ticks"].toInt(), 101);
    EXPECT_TRUE(observed.state["timer"].toObject()["enabled"].toBool());
    EXPECT_LT(observed.run.peakKilobytes * 1024, std::int64_t(kOneGibibyte));

    const bool loaded = cellWidth(observed) > 0;
    EXPECT_EQ(loaded, cellHeight(observed) > 0);
    if (c.outcome != Outcome::DecoderChooses) {
        EXPECT_EQ(loaded, c.outcome == Outcome::Readable);
    }
    // Every surface of the balls is made, or none: a failed allocation shows here.
    EXPECT_EQ(liveObjects(observed), loaded ? s_objectsWithBalls : s_objectsWithout);

    ASSERT_FALSE(observed.window.isNull());
    const double sky = skyShare(observed.window);
    EXPECT_GT(sky, 0.5);  // the field is open, whatever the balls look like
    // Balls show exactly when the image was read.
    EXPECT_EQ(sky == 1.0, !loaded);

    std::cout << c.name << ": " << (loaded ? "loaded " : "refused") << " (" << nameOf(c.outcome)
              << "), cell " << cellWidth(observed) << " x " << cellHeight(observed) << ", peak "
              << observed.run.peakKilobytes / 1024 << " MiB\n";
}

INSTANTIATE_TEST_SUITE_P(Files, HostileBallFile, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return caseName(info.param.name); });

}  // namespace
