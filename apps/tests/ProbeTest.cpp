/*
 * Feeds short scripts to a Probe in memory and checks how the run ended, what it wrote to its two
 * streams and, where a script dumps a picture, the bytes of that file. Each test goes through
 * runScript, which builds a new Probe, so no state passes from one test to the next. Expected JSON
 * is matched as literal text, so the order of keys and the spelling of numbers count. Tests that
 * dump write into a scratch folder, read the file back and then delete the folder.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>

#include "apps/probe/Probe.h"

namespace {

struct Outcome {
    Probe::Status status;
    std::string out;
    std::string err;
};

Outcome runScript(const std::string& script) {
    std::istringstream in(script);
    std::ostringstream out, err;
    // "test.script" is only a label for messages: the script itself comes from the string stream.
    // The error tests look for this label, so the two must change together.
    Probe probe("test.script", MORAVEL_BALL_FOLDER, out, err);
    const Probe::Status status = probe.run(in);
    return {status, out.str(), err.str()};
}

// One row of the table of bad scripts. The name becomes part of the test's name, so it must be
// unique and made of letters and digits; line counts from 1, and says is a fragment of the
// message, not the whole.
struct ErrorCase {
    const char* name;
    const char* script;
    int line;
    const char* says;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ErrorCase. Without it a failing row would be printed as raw bytes, pointers included.
void PrintTo(const ErrorCase& row, std::ostream* out) {
    *out << row.name;
}

class ProbeErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ProbeErrors, BadLinesStopWithTheLineAndTheReason) {
    const ErrorCase& c = GetParam();
    const Outcome outcome = runScript(c.script);
    EXPECT_EQ(outcome.status, Probe::kScriptError);
    EXPECT_NE(outcome.err.find("test.script:" + std::to_string(c.line) + ": "), std::string::npos)
        << outcome.err;
    EXPECT_NE(outcome.err.find(c.says), std::string::npos) << outcome.err;
}

// Comment lines count towards the line number, which is why StateBeforeLoad expects 2. In the rows
// of several lines the earlier ones must succeed, or the error would carry a smaller number.
INSTANTIATE_TEST_SUITE_P(
    Lines, ProbeErrors,
    ::testing::Values(
        ErrorCase{"UnknownCommand", "bogus", 1, "unknown command 'bogus'"},
        ErrorCase{"StateBeforeLoad", "# nothing yet\nstate", 2, "not loaded"},
        ErrorCase{"SecondLoad", "load\nload", 2, "already loaded"},
        ErrorCase{"ScreenAfterLoad", "load\nscreen 100 100", 2, "before 'load'"},
        ErrorCase{"IndexTheArrayLacks", "load\nclick t1 7", 2, "no item 7"},
        ErrorCase{"ArrayWithoutIndex", "load\nclick t1", 2, "give its index"},
        ErrorCase{"PlainItemWithIndex", "load\ninvoke yuan 3", 2, "takes no index"},
        ErrorCase{"NoSuchItem", "load\nclick nosuch", 2, "no menu item 'nosuch'"},
        ErrorCase{"FrameTooShort", "frame 1 2 3", 1, "L T R B"},
        ErrorCase{"NegativeFrame", "frame -1 0 0 0", 1, "non-negative"},
        ErrorCase{"ZeroScreen", "screen 0 100", 1, "positive"},
        ErrorCase{"ScreenNotANumber", "screen nan 100", 1, "not a finite number"},
        ErrorCase{"NegativeTimer", "load\ntimer -1", 2, "whole number"},
        ErrorCase{"DrawOutsideZeroToOne", "draws 0.5 1.0", 1, "not a number in [0, 1)"},
        ErrorCase{"DumpFormat", "load\ndump window field.gif", 2, ".png or .bmp"},
        ErrorCase{"DumpWhat", "load\ndump menu field.png", 2, "window or stage"},
        ErrorCase{"ClosedMainWindow", "load\nkey Ctrl+A\nclose\nclick t1 1", 4, "closed"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Probe, ARunTimeErrorOfTheDemonstrationExitsWithThree) {
    const Outcome outcome = runScript("screen 1e30 1e30\nload\nstate");
    EXPECT_EQ(outcome.status, Probe::kRuntimeError);
    EXPECT_NE(outcome.err.find("test.script:2: "), std::string::npos) << outcome.err;
    EXPECT_NE(outcome.err.find("overflow"), std::string::npos) << outcome.err;
}

TEST(Probe, CommentsBlankLinesAndTheEnd) {
    const Outcome outcome = runScript(
        "# a comment\n\nload   # the window opens\ntimer 0\n"
        "key Ctrl+E\nstate\n");
    EXPECT_EQ(outcome.status, Probe::kFinished);
    // The output is compared whole, so the comments, the blank line, the load and the zero timer
    // must print nothing.
    EXPECT_EQ(outcome.out, "{\"ended\":true}\n");
}

TEST(Probe, StateAfterTheMainWindowClosedWithTheDialogOpen) {
    // The first state is taken while the dialog is still open, after the main window has gone; the
    // run ends only once the dialog is answered.
    const Outcome outcome = runScript("load\nkey Ctrl+A\nclose\ntimer 5\nstate\ndialog-ok\n");
    EXPECT_EQ(outcome.status, Probe::kFinished) << outcome.err;
    EXPECT_NE(outcome.out.find("\"visible\":false"), std::string::npos);
    EXPECT_NE(outcome.out.find("\"dialog\":{\"open\":true"), std::string::npos);
    EXPECT_NE(outcome.out.find("{\"ended\":true}"), std::string::npos);
}

TEST(Probe, HalfTwipsPrintAsTheShortestDecimal) {
    const Outcome outcome =
        runScript("frame 0 0 0 0\nload\nuser-move 100 300\nkey Ctrl+A\nstate\n");
    // Both forms of number are covered: 5029.5 keeps its half, while the whole width 3855 has no
    // decimal point.
    EXPECT_NE(outcome.out.find("\"dialog\":{\"open\":true,\"left\":5029.5,\"top\":3730.5,"
                               "\"width\":3855,\"height\":1710}"),
              std::string::npos)
        << outcome.out;
}

// A folder of this process's own: suites of several build trees run side by side on one machine.
std::filesystem::path scratchFolder(const std::string& name) {
    auto folder = std::filesystem::temp_directory_path() /
                  ("moravel-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    return folder;
}

// Binary mode keeps every byte as it is. A file that cannot be opened gives an empty string, so
// callers must check the size or read through at(), which throws.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Width and height of a bitmap file, from its info header.
std::pair<std::int32_t, std::int32_t> bitmapSize(const std::string& file) {
    auto at = [&](std::size_t offset) {
        std::uint32_t value = 0;
        // Goes from the highest byte down: 8A 03 00 00 becomes 0x38A, which is 906. The cast to an
        // unsigned byte stops values from 0x80 up from being sign-extended over the others.
        for (int i = 3; i >= 0; --i) value = value << 8 | std::uint8_t(file.at(offset + i));
        return static_cast<std::int32_t>(value);
    };
    // The height may be negative in a bitmap stored top-down, so only its magnitude is returned.
    return {at(18), std::abs(at(22))};
}

// Pixels a third taller than wide: the field, the stage, a new ball's place off the screen and
// the dumps all take each axis's own twips per pixel.
TEST(Probe, AScreenOfTallPixels) {
    const auto folder = scratchFolder("probe-tall");
    const Outcome outcome = runScript("screen 19200 12000 15 20\nload\nstate\ndump window " +
                                      (folder / "window.bmp").string() + "\ndump stage " +
                                      (folder / "stage.bmp").string() + "\n");
    ASSERT_EQ(outcome.status, Probe::kFinished) << outcome.err;
    // In pixels the screen is 19200 / 15 = 1280 by 12000 / 20 = 600. The field is 13594 / 15 = 906
    // by 7651 / 20 = 382, fractions dropped; using 15 on both axes would give a height of 510.
    EXPECT_NE(outcome.out.find("\"scaleWidth\":13594,\"scaleHeight\":7651,"), std::string::npos);
    EXPECT_NE(outcome.out.find("\"field\":{\"w\":906,\"h\":382}"), std::string::npos);
    EXPECT_NE(outcome.out.find("\"previousX\":-1280,\"previousY\":-600,"), std::string::npos);
    EXPECT_EQ(bitmapSize(readFile(folder / "window.bmp")), std::make_pair(906, 382));
    EXPECT_EQ(bitmapSize(readFile(folder / "stage.bmp")), std::make_pair(1280, 600));
    std::filesystem::remove_all(folder);
}

// PNG where the build has Qt to write it; the Windows build writes .bmp only.
#ifdef _WIN32
constexpr const char* kImage = ".bmp";
#else
constexpr const char* kImage = ".png";
#endif

TEST(Probe, TheSameScriptGivesTheSameOutputEveryRun) {
    const auto folder = scratchFolder("probe-test");
    // Only the dump's file name depends on the run, so the two pictures can be compared
    // afterwards.
    auto script = [&](int run) {
        const std::string dump = (folder / ("run" + std::to_string(run) + kImage)).string();
        return "load\nkey Ctrl+B\ntimer 1000\nclick t1 5\nkey Ctrl+V\ntimer 50\nkey Ctrl+L\n"
               "state\ndump window " +
               dump + "\n";
    };
    const Outcome first = runScript(script(1));
    const Outcome second = runScript(script(2));
    ASSERT_EQ(first.status, Probe::kFinished) << first.err;
    EXPECT_EQ(first.out, second.out);
    const std::string image = readFile(folder / ("run1" + std::string(kImage)));
    // Two missing files would both read as empty and compare equal; the size check rules that out.
    EXPECT_GT(image.size(), 1000u);
    EXPECT_EQ(image, readFile(folder / ("run2" + std::string(kImage))));
    std::filesystem::remove_all(folder);
}

std::uint32_t littleEndianAt(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    // Tests i before lowering it, so the unsigned index runs 3, 2, 1, 0 and stops without
    // wrapping.
    for (std::size_t i = 4; i-- > 0;)
        value = value << 8 | static_cast<std::uint8_t>(bytes.at(at + i));
    return value;
}

// The .bmp dumps are the bytes they have always been: 24-bit, bottom-up, at 100 dpi, the size
// of the field the state reports.
TEST(Probe, ABmpDumpIsTheFieldAt24BitsAnd100Dpi) {
    const auto folder = scratchFolder("probe-bmp");
    const std::string file = (folder / "field.bmp").string();
    const Outcome outcome = runScript("load\nstate\ndump window " + file + "\n");
    ASSERT_EQ(outcome.status, Probe::kFinished) << outcome.err;
    ASSERT_NE(outcome.out.find("\"field\":{\"w\":906,\"h\":525}"), std::string::npos)
        << outcome.out;
    const std::string bytes = readFile(file);
    // The bytes are in memory by now, so the folder goes before the checks that could leave the
    // test early.
    std::filesystem::remove_all(folder);
    // Bitmap rows are padded to a multiple of 4 bytes: 906 * 3 = 2718 rounds up to 2720.
    const std::uint32_t rowBytes = (906 * 3 + 3) / 4 * 4;
    // The headers take 14 + 40 = 54 bytes and the pixels 2720 * 525 = 1428000. Stopping here on a
    // wrong size keeps the reads below inside the string.
    ASSERT_EQ(bytes.size(), 54 + rowBytes * 525);
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    EXPECT_EQ(littleEndianAt(bytes, 2), bytes.size());
    EXPECT_EQ(littleEndianAt(bytes, 10), 54u);
    EXPECT_EQ(littleEndianAt(bytes, 18), 906u);
    // A positive height is what marks the rows as bottom-up.
    EXPECT_EQ(littleEndianAt(bytes, 22), 525u);
    // The bit count is a 16-bit field, so the mask drops the half of the compression field read
    // along with it.
    EXPECT_EQ(littleEndianAt(bytes, 28) & 0xFFFF, 24u);
    EXPECT_EQ(littleEndianAt(bytes, 34), rowBytes * 525);
    // The resolution is held in pixels per metre: 100 / 0.0254 is about 3937.
    EXPECT_EQ(littleEndianAt(bytes, 38), 3937u);
    EXPECT_EQ(littleEndianAt(bytes, 42), 3937u);
    // The bottom left pixel is the sky-blue field, blue first.
    EXPECT_EQ(bytes.substr(54, 3), "\xef\xba\x18");
}

}  // namespace
