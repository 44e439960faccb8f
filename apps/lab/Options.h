#pragma once
// The lab's command line.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace lab {

struct Options {
    std::vector<std::int32_t> temperatures{3};  // levels, ascending
    std::vector<std::int32_t> volumes{3};       // levels, ascending
    std::int64_t ticks{100000};
    std::int32_t balls{12};
    std::optional<std::int32_t> ballSize;  // pixels; none: the size of ball.bmp
    std::int32_t screenWidth{1280};        // pixels
    std::int32_t screenHeight{800};        // pixels
    std::optional<std::uint64_t> seed;     // none: the demonstration's fixed sequence
    std::string csv;                       // file, or empty for none
    std::string svg;                       // file, or empty for none
    bool help{false};
};

// A bad command line: the argument it is about, and one line that says what is wrong.
struct UsageError {
    std::string argument;
    std::string message;
};

constexpr std::int32_t kMostBalls = 10000;
constexpr std::int64_t kMostTicks = 1000000000;
constexpr std::int32_t kLargestBall = 1000;     // pixels
constexpr std::int32_t kLargestScreen = 20000;  // pixels either way

// The arguments after the program's name. `--name value` and `--name=value` both work; a later
// option replaces an earlier one.
std::variant<Options, UsageError> ParseArguments(std::span<const std::string_view> arguments);

std::string HelpText();

}  // namespace lab
