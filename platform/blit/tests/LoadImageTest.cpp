// LoadImageA over the bmpsuite images and over files that are no bitmap file at all.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QImage>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "platform/blit/tests/BlitTestSupport.h"

using namespace blit_test;
namespace fs = std::filesystem;

namespace {

const fs::path suite = fs::path(MORAVEL_TEST_DATA) / "bmpsuite";

gdi::HBITMAP load(const std::string& path) {
    return gdi::LoadImageA(1, path, gdi::IMAGE_BITMAP, 0, 0, gdi::LR_LOADFROMFILE);
}

std::vector<fs::path> bitmapsIn(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == ".bmp") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// A scratch folder of its own, removed afterwards.
class TemporaryFolder {
public:
    TemporaryFolder() {
        std::string pattern = (fs::temp_directory_path() / "blit-test-XXXXXX").string();
        m_path = ::mkdtemp(pattern.data());
    }
    ~TemporaryFolder() { fs::remove_all(m_path); }
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct ImageSize {
    std::int32_t width{0};
    std::int32_t height{0};
};

// The size that a bitmap file's header states: after the 14-byte file header comes the
// header size, then 16-bit (OS/2 core header of 12 bytes) or 32-bit width and height; a
// negative height means top-down rows.
ImageSize headerSize(const std::string& file) {
    const auto unsignedAt = [&](std::size_t offset, int bytes) {
        std::uint32_t value = 0;
        for (int i = bytes - 1; i >= 0; --i) value = value << 8 | std::uint8_t(file.at(offset + i));
        return value;
    };
    if (unsignedAt(14, 4) == 12) {
        return {std::int32_t(unsignedAt(18, 2)), std::int32_t(unsignedAt(20, 2))};
    }
    return {std::int32_t(unsignedAt(18, 4)), std::abs(std::int32_t(unsignedAt(22, 4)))};
}

class LoadImage : public BlitTest {};

// 16-bit images (5 or 6 bits a channel) may be widened differently from the reference.
int allowedDifference(const fs::path& file) {
    return file.stem().string().starts_with("rgb16") ? 7 : 0;
}

TEST_F(LoadImage, GoodImagesMatchTheirReferences) {
    const std::vector<fs::path> files = bitmapsIn(suite / "good");
    ASSERT_GE(files.size(), 20u);
    for (const fs::path& file : files) {
        const gdi::HBITMAP bitmap = load(file.string());
        ASSERT_NE(bitmap, 0u) << file;
        gdi::BITMAP description{};
        ASSERT_EQ(gdi::GetObjectA(bitmap, sizeof description, &description), 24);
        EXPECT_EQ(description.bmBitsPixel, 32) << file;

        const ImageSize size = headerSize(readFile(file));
        EXPECT_EQ(description.bmWidth, size.width) << file;
        EXPECT_EQ(description.bmHeight, size.height) << file;

        const fs::path referencePath = suite / "reference" / (file.stem().string() + ".png");
        const gdi::PixelView view = gdi::colourPixels(bitmap);
        int topBytes = 0;
        for (std::int32_t i = 0; i < view.width * view.height; ++i)
            topBytes += view.pixels[i] >> 24 != 0;
        EXPECT_EQ(topBytes, 0) << file;
        if (fs::exists(referencePath)) {
            const QImage reference = QImage(QString::fromStdString(referencePath.string()))
                                         .convertToFormat(QImage::Format_RGB32);
            ASSERT_EQ(reference.width(), view.width) << file;
            ASSERT_EQ(reference.height(), view.height) << file;
            int worst = 0;
            for (std::int32_t y = 0; y < view.height; ++y) {
                const auto* line = reinterpret_cast<const QRgb*>(reference.constScanLine(y));
                for (std::int32_t x = 0; x < view.width; ++x) {
                    const std::uint32_t ours = view.pixels[y * view.stride + x];
                    for (const int shift : {0, 8, 16}) {
                        const int a = int(ours >> shift & 0xFF);
                        const int b = int(line[x] >> shift & 0xFF);
                        worst = std::max(worst, std::abs(a - b));
                    }
                }
            }
            EXPECT_LE(worst, allowedDifference(file)) << file;
            std::cout << file.filename().string() << ": largest channel difference " << worst
                      << "\n";
        }
        EXPECT_TRUE(gdi::DeleteObject(bitmap));
    }
}

// Bad files must be refused or decoded safely; questionable ones may go either way. What
// matters is that nothing crashes, nothing stays allocated on refusal, and a decoded image is
// a sane bitmap.
void loadsSafely(const fs::path& folder) {
    const std::vector<fs::path> files = bitmapsIn(folder);
    ASSERT_FALSE(files.empty());
    for (const fs::path& file : files) {
        const int live = gdi::liveObjectCount();
        const gdi::HBITMAP bitmap = load(file.string());
        if (bitmap == 0) {
            EXPECT_EQ(gdi::liveObjectCount(), live) << file;
            std::cout << folder.filename().string() << "/" << file.filename().string()
                      << ": refused\n";
            continue;
        }
        gdi::BITMAP description{};
        ASSERT_EQ(gdi::GetObjectA(bitmap, sizeof description, &description), 24);
        EXPECT_GE(description.bmWidth, 1);
        EXPECT_LE(description.bmWidth, 16384);
        EXPECT_GE(description.bmHeight, 1);
        EXPECT_LE(description.bmHeight, 16384);
        std::cout << folder.filename().string() << "/" << file.filename().string() << ": loaded "
                  << description.bmWidth << " x " << description.bmHeight << "\n";
        EXPECT_TRUE(gdi::DeleteObject(bitmap));
    }
}

TEST_F(LoadImage, BadImagesAreRefusedOrDecodedSafely) {
    loadsSafely(suite / "bad");
}

TEST_F(LoadImage, QuestionableImagesLoadOrAreRefused) {
    loadsSafely(suite / "questionable");
}

TEST_F(LoadImage, WhatIsNoBitmapFileGivesZero) {
    TemporaryFolder folder;
    const fs::path png = folder.path() / "renamed.bmp";
    fs::copy_file(suite / "reference" / "rgb24.png", png);
    writeFile(folder.path() / "empty.bmp", "");
    writeFile(folder.path() / "signature.bmp", "BM");
    const std::string good = readFile(suite / "good" / "rgb24.bmp");
    writeFile(folder.path() / "truncated.bmp", good.substr(0, 40));
    writeFile(folder.path() / "lowercase.bmp", "bm" + good.substr(2));

    const std::string paths[] = {
        folder.path().string(),
        (folder.path() / "missing.bmp").string(),
        png.string(),
        (folder.path() / "empty.bmp").string(),
        (folder.path() / "signature.bmp").string(),
        (folder.path() / "truncated.bmp").string(),
        (folder.path() / "lowercase.bmp").string(),
        "/dev/zero",
        "/dev/null",
        "",
        std::string("good.bmp\0rest", 13),
    };
    for (const std::string& path : paths) EXPECT_EQ(load(path), 0u) << path;
}

TEST_F(LoadImage, AFifoGivesZeroWithoutBlocking) {
    TemporaryFolder folder;
    const fs::path fifo = folder.path() / "pipe.bmp";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ::alarm(20);  // a blocking open would end the test program here
    EXPECT_EQ(load(fifo.string()), 0u);
    ::alarm(0);
}

TEST_F(LoadImage, AFileOverTheSizeLimitGivesZero) {
    TemporaryFolder folder;
    const fs::path big = folder.path() / "big.bmp";
    writeFile(big, readFile(suite / "good" / "rgb24.bmp"));
    fs::resize_file(big, (std::uintmax_t{64} << 20) + 1);  // sparse: costs no disk
    EXPECT_EQ(load(big.string()), 0u);
}

TEST_F(LoadImage, OtherRequestsGiveZero) {
    const std::string path = (suite / "good" / "rgb24.bmp").string();
    EXPECT_EQ(gdi::LoadImageA(1, path, 1, 0, 0, gdi::LR_LOADFROMFILE), 0u);  // an icon
    EXPECT_EQ(gdi::LoadImageA(1, path, gdi::IMAGE_BITMAP, 0, 0, 0), 0u);     // a resource
    EXPECT_EQ(gdi::LoadImageA(1, path, gdi::IMAGE_BITMAP, 0, 0, gdi::LR_LOADFROMFILE | 0x2000), 0u);
    EXPECT_EQ(gdi::LoadImageA(1, path, gdi::IMAGE_BITMAP, 32, 32, gdi::LR_LOADFROMFILE), 0u);
    const gdi::HBITMAP bitmap = load(path);
    EXPECT_NE(bitmap, 0u);
    EXPECT_TRUE(gdi::DeleteObject(bitmap));
}

TEST_F(LoadImage, ALoadedBitmapDrawsLikeAnyOther) {
    const gdi::HBITMAP bitmap = load((suite / "good" / "rgb24.bmp").string());
    const gdi::HDC dc = gdi::CreateCompatibleDC(gdi::GetDC(gdi::GetDesktopWindow()));
    const gdi::HBITMAP old = gdi::SelectObject(dc, bitmap);
    const QImage reference(QString::fromStdString((suite / "reference" / "rgb24.png").string()));
    const QRgb corner = reference.pixel(0, 0);
    EXPECT_EQ(gdi::GetPixel(dc, 0, 0), gdi::RGB(qRed(corner), qGreen(corner), qBlue(corner)));
    gdi::SelectObject(dc, old);
    EXPECT_TRUE(gdi::DeleteDC(dc));
    EXPECT_TRUE(gdi::DeleteObject(bitmap));
}

}  // namespace
