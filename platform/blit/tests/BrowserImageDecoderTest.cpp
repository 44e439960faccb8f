// The browser's decoder behind the shared loader: agreement with the desktop's decoder over
// bmpsuite (so that the browser is asked to decode exactly the files that the desktop decodes),
// and pixels that count only for the bytes they came from.

#include "BrowserImageDecoder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "ImageLoader.h"
#include "platform/blit/tests/BlitTestSupport.h"

namespace fs = std::filesystem;

namespace {

using gdi::testing::bitmapFile;
using gdi::testing::Bytes;

Bytes readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every .bmp of the bmpsuite, good, questionable and bad.
std::vector<fs::path> suiteFiles() {
    const fs::path suite = fs::path(MORAVEL_TEST_DATA) / "bmpsuite";
    std::vector<fs::path> files;
    for (const char* folder : {"good", "questionable", "bad"}) {
        std::error_code error;
        for (fs::directory_iterator entry(suite / folder, error), end; !error && entry != end;
             entry.increment(error)) {
            if (entry->path().extension() == ".bmp") files.push_back(entry->path());
        }
    }
    return files;
}

TEST(BrowserImageDecoder, TheDesktopDecodesMostOfTheSuite) {
    int decoded = 0;
    for (const fs::path& file : suiteFiles()) {
        decoded += gdi::loadBitmapFile(file.string(), gdi::platformDecoder()).bitmap.has_value();
    }
    EXPECT_GT(decoded, 40);
}

// Whatever the desktop's loader decodes, the loader's checks hand to the browser's decoder with
// the size the desktop decoded.
class SuiteFile : public testing::TestWithParam<fs::path> {};

TEST_P(SuiteFile, TheBrowsersDecoderIsAskedWhenTheDesktopDecodes) {
    const fs::path& file = GetParam();
    const gdi::BrowserImageDecoder browser;
    const gdi::LoadedBitmap desktop = gdi::loadBitmapFile(file.string(), gdi::platformDecoder());
    if (!desktop.bitmap) return;
    EXPECT_EQ(gdi::checkBitmapFile(file.string(), browser), gdi::LoadFailure::None);
    const std::optional<gdi::ImageSize> size = browser.declaredSize(readBytes(file));
    ASSERT_TRUE(size);
    EXPECT_EQ(size->width, desktop.bitmap->width());
    EXPECT_EQ(size->height, desktop.bitmap->height());
}

// A file's case name: good/pal8-0.bmp gives good_pal8_0.
INSTANTIATE_TEST_SUITE_P(BrowserImageDecoder, SuiteFile, testing::ValuesIn(suiteFiles()),
                         [](const testing::TestParamInfo<fs::path>& info) {
                             std::string name = info.param.parent_path().filename().string() + "_" +
                                                info.param.stem().string();
                             for (char& character : name) {
                                 if (std::isalnum(static_cast<unsigned char>(character)) == 0)
                                     character = '_';
                             }
                             return name;
                         });

// ball.bmp written for the test: a 2 x 1 file, and what the browser decodes it to.
class BrowserLoad : public testing::Test {
protected:
    BrowserLoad() { write(m_file); }
    ~BrowserLoad() override { fs::remove(m_path); }

    void write(const Bytes& bytes) const {
        std::ofstream(m_path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    gdi::LoadedBitmap load() const { return gdi::loadBitmapFile(m_path.string(), m_decoder); }

    const Bytes m_file = bitmapFile(2, 1);
    // Red, then green with some alpha.
    const Bytes m_rgba = {255, 0, 0, 255, 0, 255, 0, 17};
    gdi::BrowserImageDecoder m_decoder;

private:
    fs::path m_path =
        fs::temp_directory_path() / ("browser-load-" + std::to_string(::getpid()) + ".bmp");
};

TEST_F(BrowserLoad, TheBrowsersPixelsLoadWithoutAlpha) {
    ASSERT_TRUE(m_decoder.hold(m_file, 2, 1, m_rgba));
    for (int load = 0; load < 2; ++load) {  // each load decodes again
        const gdi::LoadedBitmap loaded = this->load();
        ASSERT_TRUE(loaded.bitmap);
        EXPECT_EQ(loaded.bitmap->bounds(), (geometry::Rect{0, 0, 2, 1}));
        EXPECT_EQ(loaded.bitmap->pixel(0, 0), 0xFF0000u);
        EXPECT_EQ(loaded.bitmap->pixel(1, 0), 0x00FF00u);
    }
}

TEST_F(BrowserLoad, PixelsCountOnlyForTheBytesTheyCameFrom) {
    EXPECT_EQ(load().failure, gdi::LoadFailure::RefusedByDecoder) << "nothing held";

    ASSERT_TRUE(m_decoder.hold(m_file, 2, 1, m_rgba));
    Bytes changed = m_file;
    changed.back() ^= 1;
    write(changed);
    EXPECT_EQ(load().failure, gdi::LoadFailure::RefusedByDecoder) << "another file";

    write(m_file);
    ASSERT_EQ(load().failure, gdi::LoadFailure::None);
    m_decoder.forget();
    EXPECT_EQ(load().failure, gdi::LoadFailure::RefusedByDecoder) << "forgotten";
}

TEST_F(BrowserLoad, PixelsOfAnotherSizeAreNotTaken) {
    // Decoded to a size that the header does not declare.
    ASSERT_TRUE(m_decoder.hold(m_file, 1, 2, m_rgba));
    EXPECT_EQ(load().failure, gdi::LoadFailure::RefusedByDecoder);
    // Fewer or more bytes than the size says: not held at all.
    EXPECT_FALSE(m_decoder.hold(m_file, 2, 1, Bytes(m_rgba.begin(), m_rgba.end() - 1)));
    EXPECT_FALSE(m_decoder.hold(m_file, 1, 1, m_rgba));
    EXPECT_FALSE(m_decoder.hold(m_file, 0, 1, {}));
    EXPECT_EQ(load().failure, gdi::LoadFailure::RefusedByDecoder);
}

}  // namespace
