#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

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
    Probe probe("test.script", MORAVEL_BALL_FOLDER, out, err);
    const Probe::Status status = probe.run(in);
    return {status, out.str(), err.str()};
}

struct ErrorCase {
    const char* name;
    const char* script;
    int line;
    const char* says;
};

TEST(Probe, BadLinesStopWithTheLineAndTheReason) {
    const ErrorCase cases[] = {
        {"unknown command", "bogus", 1, "unknown command 'bogus'"},
        {"state before load", "# nothing yet\nstate", 2, "not loaded"},
        {"second load", "load\nload", 2, "already loaded"},
        {"screen after load", "load\nscreen 100 100", 2, "before 'load'"},
        {"index the array lacks", "load\nclick t1 7", 2, "no item 7"},
        {"array without index", "load\nclick t1", 2, "give its index"},
        {"plain item with index", "load\ninvoke yuan 3", 2, "takes no index"},
        {"no such item", "load\nclick nosuch", 2, "no menu item 'nosuch'"},
        {"frame too short", "frame 1 2 3", 1, "L T R B"},
        {"negative frame", "frame -1 0 0 0", 1, "non-negative"},
        {"zero screen", "screen 0 100", 1, "positive"},
        {"screen not a number", "screen nan 100", 1, "not a finite number"},
        {"negative timer", "load\ntimer -1", 2, "whole number"},
        {"draw outside [0, 1)", "draws 0.5 1.0", 1, "not a number in [0, 1)"},
        {"dump format", "load\ndump window field.gif", 2, ".png or .bmp"},
        {"dump what", "load\ndump menu field.png", 2, "window or stage"},
        {"closed main window", "load\nkey Ctrl+A\nclose\nclick t1 1", 4, "closed"},
    };
    for (const auto& c : cases) {
        const Outcome outcome = runScript(c.script);
        EXPECT_EQ(outcome.status, Probe::kScriptError) << c.name;
        EXPECT_NE(outcome.err.find("test.script:" + std::to_string(c.line) + ": "),
                  std::string::npos)
            << c.name << ": " << outcome.err;
        EXPECT_NE(outcome.err.find(c.says), std::string::npos) << c.name << ": " << outcome.err;
    }
}

TEST(Probe, ARunTimeErrorOfTheDemonstrationExitsWithThree) {
    const Outcome outcome = runScript("screen 1e30 1e30\nload\nstate");
    EXPECT_EQ(outcome.status, Probe::kRuntimeError);
    EXPECT_NE(outcome.err.find("test.script:2: "), std::string::npos) << outcome.err;
    EXPECT_NE(outcome.err.find("overflow"), std::string::npos) << outcome.err;
}

TEST(Probe, CommentsBlankLinesAndTheEnd) {
    const Outcome outcome = runScript("# a comment\n\nload   # the window opens\ntimer 0\n"
                                      "key Ctrl+E\nstate\n");
    EXPECT_EQ(outcome.status, Probe::kFinished);
    EXPECT_EQ(outcome.out, "{\"ended\":true}\n");
}

TEST(Probe, StateAfterTheMainWindowClosedWithTheDialogOpen) {
    const Outcome outcome = runScript("load\nkey Ctrl+A\nclose\ntimer 5\nstate\ndialog-ok\n");
    EXPECT_EQ(outcome.status, Probe::kFinished) << outcome.err;
    EXPECT_NE(outcome.out.find("\"visible\":false"), std::string::npos);
    EXPECT_NE(outcome.out.find("\"dialog\":{\"open\":true"), std::string::npos);
    EXPECT_NE(outcome.out.find("{\"ended\":true}"), std::string::npos);
}

TEST(Probe, HalfTwipsPrintAsTheShortestDecimal) {
    const Outcome outcome =
        runScript("frame 0 0 0 0\nload\nuser-move 100 300\nkey Ctrl+A\nstate\n");
    EXPECT_NE(outcome.out.find("\"dialog\":{\"open\":true,\"left\":5029.5,\"top\":3730.5,"
                               "\"width\":3855,\"height\":1710}"),
              std::string::npos)
        << outcome.out;
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(Probe, TheSameScriptGivesTheSameOutputEveryRun) {
    const auto folder = std::filesystem::temp_directory_path() / "moravel-probe-test";
    std::filesystem::create_directories(folder);
    auto script = [&](int run) {
        const std::string dump = (folder / ("run" + std::to_string(run) + ".png")).string();
        return "load\nkey Ctrl+B\ntimer 1000\nclick t1 5\nkey Ctrl+V\ntimer 50\nkey Ctrl+L\n"
               "state\ndump window " + dump + "\n";
    };
    const Outcome first = runScript(script(1));
    const Outcome second = runScript(script(2));
    ASSERT_EQ(first.status, Probe::kFinished) << first.err;
    EXPECT_EQ(first.out, second.out);
    const std::string image = readFile(folder / "run1.png");
    EXPECT_GT(image.size(), 1000u);
    EXPECT_EQ(image, readFile(folder / "run2.png"));
    std::filesystem::remove_all(folder);
}

}  // namespace
