/*
 * Tests the lab's command line at two levels. The first half calls lab::ParseArguments in this
 * process through parse() and looks into the returned variant, which holds either Options or a
 * UsageError. The second half starts the built program, MORAVEL_LAB, through the shell and judges
 * it by its exit status, its two output streams and the files it writes. Bad arguments come from
 * tables, and caseName turns their text into test names for both halves.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>

#include "apps/lab/Gas.h"
#include "apps/lab/Options.h"
#include "apps/lab/Report.h"

namespace {

// Taking a vector lets a test write its arguments as a braced list. The views in it point into
// string literals, so they stay valid after the list is gone.
std::variant<lab::Options, lab::UsageError> parse(std::vector<std::string_view> arguments) {
    return lab::ParseArguments(arguments);
}

TEST(Options, WithoutArgumentsTheLabRunsTheMainWindowsOpeningState) {
    const auto parsed = parse({});
    ASSERT_TRUE(std::holds_alternative<lab::Options>(parsed));
    const auto& options = std::get<lab::Options>(parsed);
    EXPECT_EQ(options.temperatures, std::vector<std::int32_t>{3});
    EXPECT_EQ(options.volumes, std::vector<std::int32_t>{3});
    EXPECT_EQ(options.ticks, 100000);
    EXPECT_EQ(options.balls, 12);
    // Ball size and seed are optionals, so "not given" stays distinct from a number.
    EXPECT_FALSE(options.ballSize.has_value());
    EXPECT_EQ(options.screenWidth, 1280);
    EXPECT_EQ(options.screenHeight, 800);
    EXPECT_FALSE(options.seed.has_value());
    EXPECT_TRUE(options.csv.empty() && options.svg.empty());
}

// Mixes "--name value" with "--name=value" in one command line and gives --volume twice, once in
// each form: 2 is replaced by 5.
TEST(Options, EveryOptionTakesItsValueEitherWay) {
    const auto parsed = parse({"--temperature", "all", "--volume=2", "--ticks", "500",
                               "--balls=10000", "--ball-size", "2", "--screen", "1920x1080",
                               "--seed=0", "--csv", "out.csv", "--svg=out.svg", "--volume", "5"});
    ASSERT_TRUE(std::holds_alternative<lab::Options>(parsed));
    const auto& options = std::get<lab::Options>(parsed);
    EXPECT_EQ(options.temperatures, (std::vector<std::int32_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(options.volumes, std::vector<std::int32_t>{5}) << "the later one counts";
    EXPECT_EQ(options.ticks, 500);
    EXPECT_EQ(options.balls, 10000);
    EXPECT_EQ(options.ballSize, 2);
    EXPECT_EQ(options.screenWidth, 1920);
    EXPECT_EQ(options.screenHeight, 1080);
    // An empty optional does not equal 0, so this also shows that a seed of zero counts as given.
    EXPECT_EQ(options.seed, 0u);
    EXPECT_EQ(options.csv, "out.csv");
    EXPECT_EQ(options.svg, "out.svg");
}

// One command line the parser must refuse. The expected argument is the option without its value:
// "--volume=3.5" is reported as "--volume".
struct BadCase {
    std::vector<std::string_view> arguments;
    const char* argument;  // named in the message
};

// Many rows sit just past a limit: 10001 balls is one more than the 10000 accepted above, and
// 18446744073709551616 is 2^64, one more than 64 unsigned bits hold. "0x800" is a screen of width
// 0, not a hexadecimal number. Test names are made from the arguments and must differ: "--ticks
// -5" becomes ticks_5, so a row "--ticks 5" would clash with it.
const BadCase kBadCases[] = {
    {{"--temperature", "6"}, "--temperature"},
    {{"--temperature", "0"}, "--temperature"},
    {{"--volume", "most"}, "--volume"},
    {{"--volume=3.5"}, "--volume"},
    {{"--ticks", "0"}, "--ticks"},
    {{"--ticks", "1e5"}, "--ticks"},
    {{"--ticks", "-5"}, "--ticks"},
    {{"--balls", "10001"}, "--balls"},
    {{"--balls", "0"}, "--balls"},
    {{"--ball-size", "0"}, "--ball-size"},
    {{"--ball-size", "1001"}, "--ball-size"},
    {{"--screen", "1280"}, "--screen"},
    {{"--screen", "1280x"}, "--screen"},
    {{"--screen", "x800"}, "--screen"},
    {{"--screen", "0x800"}, "--screen"},
    {{"--seed", "-1"}, "--seed"},
    {{"--seed", "18446744073709551616"}, "--seed"},
    {{"--csv="}, "--csv"},
    {{"--svg"}, "--svg"},
    {{"--balls"}, "--balls"},
    {{"--colour", "red"}, "--colour"},
    {{"stray"}, "stray"},
};

// GoogleTest finds this overload through the type's namespace and shows the arguments when a case
// fails, instead of the raw bytes of the struct.
void PrintTo(const BadCase& row, std::ostream* out) {
    for (const std::string_view argument : row.arguments) *out << argument << " ";
}

// A name of letters, digits and underscores from the arguments: --volume=3.5 gives volume_3_5.
std::string caseName(const std::string& arguments) {
    // An underscore is added only after a plain character, so leading dashes vanish and a run of
    // signs gives one underscore. The loop at the end takes off a trailing one: "--csv=" gives
    // csv.
    std::string name;
    for (const char character : arguments) {
        // The cast matters: isalnum is undefined for a negative char other than EOF.
        const bool plain = std::isalnum(static_cast<unsigned char>(character)) != 0;
        if (plain)
            name += character;
        else if (!name.empty() && name.back() != '_')
            name += '_';
    }
    while (!name.empty() && name.back() == '_') name.pop_back();
    // GoogleTest does not accept an empty test name.
    return name.empty() ? "empty" : name;
}

std::string badCaseName(const ::testing::TestParamInfo<BadCase>& info) {
    std::string arguments;
    for (const std::string_view argument : info.param.arguments) {
        // The blank keeps neighbours apart: "--ticks" and "0" give ticks_0. The one after the last
        // argument is trimmed by caseName.
        arguments += std::string(argument) + " ";
    }
    return caseName(arguments);
}

class BadOptions : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadOptions, ABadArgumentIsNamedInOneLine) {
    const BadCase& c = GetParam();
    const auto parsed = parse(c.arguments);
    // Must stop the test here, because std::get on the wrong alternative would throw.
    ASSERT_TRUE(std::holds_alternative<lab::UsageError>(parsed)) << c.argument;
    const auto& error = std::get<lab::UsageError>(parsed);
    EXPECT_EQ(error.argument, c.argument);
    EXPECT_NE(error.message.find(c.argument), std::string::npos) << error.message;
    EXPECT_EQ(error.message.find('\n'), std::string::npos) << error.message;
}

INSTANTIATE_TEST_SUITE_P(Arguments, BadOptions, ::testing::ValuesIn(kBadCases), badCaseName);

// --- The program itself ----------------------------------------------------------------------

struct Outcome {
    // The exit code, or -1 when the command did not end by exiting, for instance when a signal
    // killed it.
    int status;
    std::string out, err;
};

// A file that cannot be opened reads as an empty string, so a test that needs the file must look
// for something in it.
std::string contents(const std::filesystem::path& file) {
    std::ifstream stream(file);
    std::stringstream text;
    text << stream.rdbuf();
    return text.str();
}

// Gives each test an empty folder for the program's output and removes it afterwards with whatever
// the program wrote there.
class Program : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        folder = std::filesystem::temp_directory_path() /
                 ("moravel-lab-test-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // The shell splits the arguments at blanks, so one string can hold several options.
    // std::system waits for the program to end, so both files are complete when read. The next run
    // overwrites them, but an Outcome holds its own copies and stays valid.
    Outcome run(const std::string& arguments) const {
        const std::string command = std::string(MORAVEL_LAB) + " " + arguments + " >" +
                                    (folder / "out").string() + " 2>" + (folder / "err").string();
        const int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, contents(folder / "out"),
                contents(folder / "err")};
    }

    std::filesystem::path folder;
};

struct BadRun {
    const char* arguments;
    const char* named;  // in the one line on standard error
};

void PrintTo(const BadRun& row, std::ostream* out) {
    *out << row.arguments;
}

// Program already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class BadRuns : public Program, public ::testing::WithParamInterface<BadRun> {};

TEST_P(BadRuns, BadArgumentsEndWithStatusTwoAndOneLineNamingThem) {
    const auto& [arguments, named] = GetParam();
    const Outcome outcome = run(arguments);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_NE(outcome.err.find(named), std::string::npos) << outcome.err;
    EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
    EXPECT_TRUE(outcome.out.empty());
}

INSTANTIATE_TEST_SUITE_P(Arguments, BadRuns,
                         ::testing::Values(BadRun{"--temperature 9", "--temperature"},
                                           BadRun{"--frobnicate", "--frobnicate"},
                                           // These fail only once the fields are known.
                                           BadRun{"--balls 10000 --volume 1", "--balls"},
                                           BadRun{"--ball-size 300 --volume 1", "--ball-size"},
                                           BadRun{"--screen 100x60", "--screen"}),
                         [](const auto& info) { return caseName(info.param.arguments); });

// The list is written by hand: a new option is checked only once it is added here.
TEST_F(Program, HelpNamesEveryOption) {
    const Outcome outcome = run("--help");
    EXPECT_EQ(outcome.status, 0);
    for (const char* option : {"--temperature", "--volume", "--ticks", "--balls", "--ball-size",
                               "--screen", "--seed", "--csv", "--svg"}) {
        EXPECT_NE(outcome.out.find(option), std::string::npos) << option;
    }
}

TEST_F(Program, ARunPrintsTheTableAndWritesTheFiles) {
    const std::string csv = (folder / "lab.csv").string(), svg = (folder / "lab.svg").string();
    const Outcome outcome =
        run("--temperature all --volume 2 --ticks 2000 --csv " + csv + " --svg " + svg);
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_TRUE(outcome.err.empty()) << "no progress bar when standard error is no terminal";
    const auto rows = lab::ParseCsv(contents(csv));
    ASSERT_TRUE(rows.has_value());
    // Five temperatures times one volume.
    ASSERT_EQ(rows->size(), 5u);
    // The table is built again from the parsed file, so the printed figures and the written ones
    // must agree.
    EXPECT_NE(outcome.out.find(lab::Table(*rows)), std::string::npos) << outcome.out;
    // No --ball-size was given, so the rows must carry the cell width of the picture.
    EXPECT_EQ(rows->front().ballSize,
              lab::LoadBallSheet(MORAVEL_BALL_FOLDER "/ball.bmp")->CellWidth())
        << "the size of ball.bmp beside the program";
    EXPECT_NE(contents(svg).find("</svg>"), std::string::npos);

    // The folder "no" does not exist, so the file cannot be created. That is status 1, while bad
    // arguments end with 2.
    const Outcome unwritable = run("--ticks 10 --csv " + (folder / "no" / "such.csv").string());
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_NE(unwritable.err.find("such.csv"), std::string::npos);
}

}  // namespace
