// Why LoadImageA refused a file: the reason and its words, which every platform's loader
// shares, for each kind of file a classroom may put where ball.bmp belongs.

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/blit/tests/BlitTestSupport.h"
#include "platform/blit/tests/ReferenceImage.h"
#include "platform/bmp/BmpWriter.h"

using namespace gdi::testing;
namespace fs = std::filesystem;

namespace {

// Builds small or deliberately false bitmap files and checks how LoadImageA turns them down. Each
// row of failureCases pairs a function that lays out a file with the failure value and the words
// expected for it. The parameterised test makes the file in a folder of its own, loads it, then
// compares the result, the object count and the recorded reason. The reason is state that outlives
// the call, so a last test checks that a successful load resets it.
const fs::path kSuite = fs::path(MORAVEL_TEST_DATA) / "bmpsuite";

// The stream is a temporary, so it is flushed and closed when this statement ends, and the loader
// can open the file straight afterwards.
void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A file that cannot be opened yields an empty string, not an error.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A 24-bit bitmap file's headers for width x height, followed by pixelBytes bytes of zeros;
// the pixel data starts right after the headers.
std::string bitmapFile(std::int32_t width, std::int32_t height, std::uint32_t pixelBytes) {
    constexpr std::uint32_t headers = bmp::kFileHeaderBytes + bmp::kInfoHeaderBytes;
    std::vector<std::uint8_t> bytes;
    bmp::appendFileHeader(bytes, headers + pixelBytes, headers);
    // The stated size and the real pixel bytes are independent: bitmapFile(20000, 20000, 16)
    // claims 400 million pixels yet holds just 16 bytes of them. That lets the size limits be
    // tested without huge files.
    bmp::appendInfoHeader(bytes, {.width = width, .height = height, .imageBytes = pixelBytes});
    return std::string(bytes.begin(), bytes.end()) + std::string(pixelBytes, '\0');
}

// The same with the old 12-byte core header, whose sides are 16 bits, and 16 bytes of pixels.
std::string coreBitmapFile(std::uint16_t width, std::uint16_t height) {
    constexpr std::uint32_t headers = bmp::kFileHeaderBytes + 12;
    std::vector<std::uint8_t> bytes;
    bmp::appendFileHeader(bytes, headers + 16, headers);
    // The core header in file order: its own size of 12, the two 16-bit sides, one plane and 24
    // bits a pixel, making 4 + 2 + 2 + 2 + 2 = 12 bytes.
    bmp::appendLittleEndian(bytes, 12, 4);
    bmp::appendLittleEndian(bytes, width, 2);
    bmp::appendLittleEndian(bytes, height, 2);
    bmp::appendLittleEndian(bytes, 1, 2);
    bmp::appendLittleEndian(bytes, 24, 2);
    return std::string(bytes.begin(), bytes.end()) + std::string(16, '\0');
}

class TemporaryFolder : public ScratchFolder {
public:
    TemporaryFolder() : ScratchFolder("load-failure") {}
};

struct FailureCase {
    std::string name;
    // Makes the file in folder and gives the path to load.
    std::function<std::string(const fs::path& folder)> make;
    gdi::LoadFailure failure;
    std::string text;

    // GoogleTest finds this by argument-dependent lookup and prints the row's name when a case
    // fails.
    friend void PrintTo(const FailureCase& row, std::ostream* out) { *out << row.name; }
};

class LoadFailureTest : public BlitTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(LoadFailureTest, GivesZeroAndSaysWhy) {
    const FailureCase& row = GetParam();
    // Declared before the file is made and kept until the test ends, so the folder outlasts the
    // load.
    TemporaryFolder folder;
    const std::string path = row.make(folder.path());
    // Counted after the file is made and just before the load, so a difference afterwards means
    // the refused load left an object behind.
    const int live = gdi::liveObjectCount();
    EXPECT_EQ(gdi::LoadImageA(1, path, gdi::IMAGE_BITMAP, 0, 0, gdi::LR_LOADFROMFILE), 0u);
    EXPECT_EQ(gdi::liveObjectCount(), live);
    EXPECT_EQ(gdi::lastLoadFailure(), row.failure);
    EXPECT_EQ(gdi::reasonText(gdi::lastLoadFailure()), row.text);
}

// Returns the path as a string so that a case can extend it: InAFolderThatIsAFile appends
// "/ball.bmp", which makes an ordinary file stand where a folder is needed.
std::string written(const fs::path& folder, const std::string& bytes) {
    writeFile(folder / "ball.bmp", bytes);
    return (folder / "ball.bmp").string();
}

// These are compared for exact equality with reasonText, so a change of wording there has to be
// made here too.
const std::string kCannotBeOpened = "cannot be opened";
const std::string kNotABitmapFile = "not a bitmap file";
const std::string kTooLarge = "too large";
const std::string kRefused = "refused by the decoder";

// The cases of every platform, then those of files that only one platform has.
std::vector<FailureCase> failureCases() {
    // The two pixel-limit rows keep both sides well below 16385, so the product alone decides:
    // 2048 x 2049 is 4,196,352, one row of 2048 above 4,194,304.
    std::vector<FailureCase> cases{
        FailureCase{"Missing", [](const fs::path& f) { return (f / "ball.bmp").string(); },
                    gdi::LoadFailure::CannotBeOpened, kCannotBeOpened},
        FailureCase{"EmptyPath", [](const fs::path&) { return std::string(); },
                    gdi::LoadFailure::CannotBeOpened, kCannotBeOpened},
        FailureCase{"InAFolderThatIsAFile",
                    [](const fs::path& f) { return written(f, "x") + "/ball.bmp"; },
                    gdi::LoadFailure::CannotBeOpened, kCannotBeOpened},
        FailureCase{"AFolder", [](const fs::path& f) { return f.string(); },
                    gdi::LoadFailure::NotABitmapFile, kNotABitmapFile},
        FailureCase{"Empty", [](const fs::path& f) { return written(f, ""); },
                    gdi::LoadFailure::NotABitmapFile, kNotABitmapFile},
        FailureCase{"APngRenamed",
                    [](const fs::path& f) {
                        return written(f, readFile(kSuite / "reference" / "rgb24.png"));
                    },
                    gdi::LoadFailure::NotABitmapFile, kNotABitmapFile},
        FailureCase{"PixelDataAtTheEnd",
                    [](const fs::path& f) { return written(f, bitmapFile(2, 2, 0)); },
                    gdi::LoadFailure::NotABitmapFile, kNotABitmapFile},
        FailureCase{"OverTheFileLimit",
                    [](const fs::path& f) {
                        // A 2 x 2 image at 24 bits has 6-byte rows padded to 8, so 16 bytes are
                        // its complete pixels and the file's length is the only thing wrong with
                        // it.
                        std::string path = written(f, bitmapFile(2, 2, 16));
                        // 64 << 20 is 67,108,864 bytes; the extra one puts the file just past the
                        // limit.
                        fs::resize_file(path, (std::uintmax_t{64} << 20) + 1);  // sparse
                        return path;
                    },
                    gdi::LoadFailure::TooLarge, kTooLarge},
        // The loader reads the header's size itself and applies its limits before any
        // decoder sees the file, so these are too large whatever the decoder could read.
        FailureCase{"AWidthOverTheLimit",
                    [](const fs::path& f) { return written(f, bitmapFile(16385, 1, 16)); },
                    gdi::LoadFailure::TooLarge, kTooLarge},
        FailureCase{"AHeightOverTheLimit",
                    [](const fs::path& f) { return written(f, bitmapFile(1, 16385, 16)); },
                    gdi::LoadFailure::TooLarge, kTooLarge},
        FailureCase{"BothSidesFarOverTheLimit",
                    [](const fs::path& f) { return written(f, bitmapFile(20000, 20000, 16)); },
                    gdi::LoadFailure::TooLarge, kTooLarge},
        FailureCase{"ARowMoreThanThePixelLimit",
                    [](const fs::path& f) { return written(f, bitmapFile(2048, 2049, 16)); },
                    gdi::LoadFailure::TooLarge, kTooLarge},
        FailureCase{"AColumnMoreThanThePixelLimit",
                    [](const fs::path& f) { return written(f, bitmapFile(2049, 2048, 16)); },
                    gdi::LoadFailure::TooLarge, kTooLarge},
        FailureCase{"TopDownAtTheLowestHeight",
                    [](const fs::path& f) {
                        // -2,147,483,648 has no positive counterpart in 32 bits, so a loader that
                        // simply negated a top-down height would overflow before comparing it with
                        // the limit.
                        return written(f,
                                       bitmapFile(1, std::numeric_limits<std::int32_t>::min(), 16));
                    },
                    gdi::LoadFailure::TooLarge, kTooLarge},
        FailureCase{"CoreHeaderFarOverTheLimit",
                    [](const fs::path& f) { return written(f, coreBitmapFile(20000, 20000)); },
                    gdi::LoadFailure::TooLarge, kTooLarge},
        FailureCase{"AnUnknownBitCount",
                    [](const fs::path& f) {
                        // The expected reason shows that this file passes the loader's own checks
                        // and is turned down only by the decoder.
                        return written(f, readFile(kSuite / "bad" / "badbitcount.bmp"));
                    },
                    gdi::LoadFailure::RefusedByDecoder, kRefused}};
#ifdef _WIN32
    cases.push_back(FailureCase{"ADevice", [](const fs::path&) { return std::string("NUL"); },
                                gdi::LoadFailure::NotABitmapFile, kNotABitmapFile});
#else
    // Nothing ever writes to this FIFO, so an ordinary blocking open for reading would hang the
    // test instead of failing it.
    cases.push_back(FailureCase{"AFifo",
                                [](const fs::path& f) {
                                    ::mkfifo((f / "ball.bmp").c_str(), 0600);
                                    return (f / "ball.bmp").string();
                                },
                                gdi::LoadFailure::NotABitmapFile, kNotABitmapFile});
    // /dev/zero never reaches an end, so reading it whole would not finish; the refusal has to
    // come without that.
    cases.push_back(FailureCase{"ADevice", [](const fs::path&) { return std::string("/dev/zero"); },
                                gdi::LoadFailure::NotABitmapFile, kNotABitmapFile});
#endif
    return cases;
}

INSTANTIATE_TEST_SUITE_P(LoadImage, LoadFailureTest, testing::ValuesIn(failureCases()),
                         [](const testing::TestParamInfo<FailureCase>& info) {
                             // GoogleTest needs these names to be unique and made of letters and
                             // digits, so a new row's name must keep to that.
                             return info.param.name;
                         });

class LoadReason : public BlitTest {};

TEST_F(LoadReason, ALoadThatSucceedsClearsIt) {
    // Fails on purpose first, so that the None expected later must come from the successful load
    // and not from a reason that was never set.
    EXPECT_EQ(gdi::LoadImageA(1, "", gdi::IMAGE_BITMAP, 0, 0, gdi::LR_LOADFROMFILE), 0u);
    ASSERT_EQ(gdi::lastLoadFailure(), gdi::LoadFailure::CannotBeOpened);
    const gdi::HBITMAP bitmap = gdi::LoadImageA(1, (kSuite / "good" / "rgb24.bmp").string(),
                                                gdi::IMAGE_BITMAP, 0, 0, gdi::LR_LOADFROMFILE);
    EXPECT_NE(bitmap, 0u);
    EXPECT_EQ(gdi::lastLoadFailure(), gdi::LoadFailure::None);
    EXPECT_EQ(gdi::reasonText(gdi::LoadFailure::None), "");
    EXPECT_TRUE(gdi::DeleteObject(bitmap));
}

}  // namespace
