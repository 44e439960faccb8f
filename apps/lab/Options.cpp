/*
 * Turns the command line into Options or into one error message. ParseArguments splits an argument
 * at its '=' or takes the next one as the value, checks the name against a fixed list, and has
 * apply convert and store the value. The first bad argument ends the parse, so the caller gets
 * either a full set of options or a single complaint.
 */
#include "apps/lab/Options.h"

#include <charconv>

namespace lab {

namespace {

template <typename Number>
std::optional<Number> wholeNumber(std::string_view text, Number low, Number high) {
    Number value{};
    // from_chars stops at the first character it cannot use, so the end is compared too: '12x'
    // stops after 12 and is refused. A number too large for the type comes back as an error, not
    // as a wrapped value.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    if (value < low || value > high) return std::nullopt;
    return value;
}

std::optional<std::vector<std::int32_t>> levels(std::string_view text) {
    if (text == "all") return std::vector<std::int32_t>{1, 2, 3, 4, 5};
    const auto level = wholeNumber<std::int32_t>(text, 1, 5);
    if (!level) return std::nullopt;
    return std::vector<std::int32_t>{*level};
}

// A name listed here also needs its branch in apply: without one its value would be dropped
// silently, and a name known to apply alone would be refused as unknown.
const char* const kValueOptions[] = {"--temperature", "--volume",    "--ticks",
                                     "--balls",       "--ball-size", "--screen",
                                     "--seed",        "--csv",       "--svg"};

bool takesValue(std::string_view name) {
    for (const char* option : kValueOptions) {
        if (name == option) return true;
    }
    return false;
}

// Sets one option; an error message without the argument's name, or empty when it was good.
std::string apply(Options& options, std::string_view name, std::string_view value) {
    const std::string quoted = std::string("'").append(value).append("'");
    if (name == "--temperature" || name == "--volume") {
        const auto chosen = levels(value);
        if (!chosen) return quoted + " is not a level 1 to 5 or all";
        (name == "--temperature" ? options.temperatures : options.volumes) = *chosen;
    } else if (name == "--ticks") {
        const auto ticks = wholeNumber<std::int64_t>(value, 1, kMostTicks);
        // The message spells out kMostTicks, so the two must change together; the same holds for
        // the other limits below.
        if (!ticks) return quoted + " is not a whole number of ticks from 1 to 1000000000";
        options.ticks = *ticks;
    } else if (name == "--balls") {
        const auto balls = wholeNumber<std::int32_t>(value, 1, kMostBalls);
        if (!balls) return quoted + " is not a number of balls from 1 to 10000";
        options.balls = *balls;
    } else if (name == "--ball-size") {
        const auto size = wholeNumber<std::int32_t>(value, 1, kLargestBall);
        if (!size) return quoted + " is not a size in pixels from 1 to 1000";
        options.ballSize = *size;
    } else if (name == "--screen") {
        // For 1280x800 the cross is at 4, which gives '1280' and '800'. Without a cross the whole
        // text is tried as the width and the height stays empty, so the value is refused; 1x2x3
        // fails because '2x3' is no number.
        const std::size_t cross = value.find_first_of("xX");
        const auto width = wholeNumber<std::int32_t>(value.substr(0, cross), 1, kLargestScreen);
        const auto height =
            cross == std::string_view::npos
                ? std::nullopt
                : wholeNumber<std::int32_t>(value.substr(cross + 1), 1, kLargestScreen);
        if (!width || !height) return quoted + " is not WIDTHxHEIGHT in pixels, each 1 to 20000";
        options.screenWidth = *width;
        options.screenHeight = *height;
    } else if (name == "--seed") {
        const auto seed = wholeNumber<std::uint64_t>(value, 0, UINT64_MAX);
        if (!seed) return quoted + " is not a whole number from 0 to 18446744073709551615";
        options.seed = *seed;
    } else if (name == "--csv" || name == "--svg") {
        // In Options an empty name stands for no file, so an empty value is refused and not taken
        // as one.
        if (value.empty()) return "needs a file name";
        (name == "--csv" ? options.csv : options.svg) = std::string(value);
    }
    return {};
}

}  // namespace

std::variant<Options, UsageError> ParseArguments(std::span<const std::string_view> arguments) {
    Options options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        // Help does not end the parse, so a bad argument after it still gives an error. It takes
        // no value: --help=1 does not match here and is refused below as unknown.
        if (argument == "--help" || argument == "-h") {
            options.help = true;
            continue;
        }
        // Only the first '=' splits, so a file name may contain others: --csv=a=b.csv gives the
        // value a=b.csv.
        const std::size_t equals = argument.find('=');
        const std::string_view name = argument.substr(0, equals);
        if (!takesValue(name)) {
            const bool option = argument.starts_with("-");
            return UsageError{std::string(argument),
                              (option ? "unknown option " : "unexpected argument ") +
                                  std::string("'") + std::string(argument) + "' (see --help)"};
        }
        std::string_view value;
        if (equals != std::string_view::npos) {
            value = argument.substr(equals + 1);
        } else if (i + 1 < arguments.size()) {
            // What follows is taken as the value even if it starts with a dash, so '--ticks
            // --seed' is reported as a bad number of ticks. The increment keeps the loop from
            // reading it again as a name.
            value = arguments[++i];
        } else {
            return UsageError{std::string(name), std::string(name) + " needs a value"};
        }
        const std::string problem = apply(options, name, value);
        if (!problem.empty()) {
            return UsageError{std::string(name), std::string(name) + ": " + problem};
        }
    }
    return options;
}

std::string HelpText() {
    // The raw string prints its spaces and line breaks as they stand. Defaults and limits are
    // typed in, so a change to them in Options.h must be repeated here.
    return R"(usage: moravel-lab [OPTION]...
Runs the demonstration's motion without a window and measures the gas: the pressure on the
walls, the kinetic measure <v^2> and the collisions, for chosen temperature and volume levels.

  --temperature 1..5|all  temperature level, speed bound 1, 3, 5, 7, 9 (default 3)
  --volume 1..5|all       volume level, 60% to 140% of the main window (default 3)
  --ticks N               motion steps per run (default 100000)
  --balls N               number of balls, 1 to 10000 (default 12)
  --ball-size PX          square balls of PX pixels (default: the size of ball.bmp)
  --screen WxH            screen in pixels; the field is the main window's client area on it
                          (default 1280x800)
  --seed N                start of the random sequence (default: the demonstration's)
  --csv FILE              the figures as CSV, one row per temperature and volume
  --svg FILE              two plots: P against temperature, P against 1/A
  -h, --help              this text

Exit status: 0 done, 1 a file could not be read or written, 2 a bad argument, 3 an
arithmetic error in the motion.
)";
}

}  // namespace lab
