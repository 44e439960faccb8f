// moravel-lab: the demonstration's motion without a window, measured. See docs/lab.md.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "apps/lab/Field.h"
#include "apps/lab/Gas.h"
#include "apps/lab/Measurement.h"
#include "apps/lab/Options.h"
#include "apps/lab/Plots.h"
#include "apps/lab/Report.h"
#include "platform/numeric/Numeric.h"
#include "platform/window/ExecutableFolder.h"

namespace {

// The process's exit codes; run and usageError return them and main passes them on.
constexpr int kDone = 0, kFileError = 1, kUsageError = 2, kArithmeticError = 3;

int usageError(const std::string& message) {
    std::cerr << "moravel-lab: " << message << "\n";
    return kUsageError;
}

// Reports a failure itself, so the caller has just the exit code to choose.
bool writeFile(const std::string& fileName, const std::string& content) {
    std::ofstream file(fileName, std::ios::binary);
    file << content;
    // The stream may hold content back until it is closed, so the test comes after close to catch
    // a full disk too. A file that did not open has already set the fail state, which makes the
    // write do nothing.
    file.close();
    if (file) return true;
    std::cerr << "moravel-lab: cannot write " << fileName << "\n";
    return false;
}

// A bar on standard error, once the sweep has taken a second, if standard error is a terminal.
class ProgressBar {
public:
    ProgressBar() : m_shown(isatty(STDERR_FILENO) != 0) {}
    // Blanks the line so that the tables start on a clean one. The drawn line takes 53 columns
    // plus the digits of the seconds, so 60 blanks cover up to seven digits. If nothing was drawn,
    // nothing is written, which keeps redirected output free of control characters.
    ~ProgressBar() {
        if (m_drawn) std::fprintf(stderr, "\r%60s\r", "");
    }
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    // Expects a fraction of at most 1: above that, barWidth - filled could turn negative and its
    // cast to size_t enormous. A fraction of zero or less returns early, since the estimate
    // divides by it.
    void operator()(double fraction) {
        const double elapsed = std::chrono::duration<double>(Clock::now() - m_start).count();
        if (!m_shown || elapsed < 1 || fraction <= 0) return;
        constexpr int barWidth = 30;
        const int filled = static_cast<int>(fraction * barWidth);
        // Assumes that the rest goes at the pace so far: 10 s at a fraction of 0.25 gives 10 /
        // 0.25 - 10 = 30 s left, with 7 of the 30 marks filled.
        const double left = elapsed / fraction - elapsed;
        std::fprintf(stderr, "\r[%s%s] %3.0f%%  about %.0f s left ",
                     std::string(static_cast<std::size_t>(filled), '#').c_str(),
                     std::string(static_cast<std::size_t>(barWidth - filled), '-').c_str(),
                     100 * fraction, left);
        std::fflush(stderr);
        m_drawn = true;
    }

private:
    using Clock = std::chrono::steady_clock;
    // Set when the bar is constructed, so a bar must be made right before the work it times. A
    // steady clock keeps the estimate free of changes to the system time.
    Clock::time_point m_start{Clock::now()};
    bool m_shown;
    bool m_drawn{false};
};

// Checks the sheet and the field of each volume before measuring, so bad options are reported at
// once and not after part of the sweep. Then it measures, prints the tables and writes the files
// asked for.
int run(const lab::Options& options) {
    const std::string folder = platform::executableFolder();
    const std::string ballFile = folder + "/ball.bmp";
    lab::Settings settings;
    settings.balls = options.balls;
    settings.ticks = options.ticks;
    // Without a seed option the default in Settings stays in force.
    if (options.seed) settings.seed = *options.seed;
    settings.sheet =
        options.ballSize ? lab::MakeSquareSheet(*options.ballSize) : lab::LoadBallSheet(ballFile);
    if (!settings.sheet) {
        std::cerr << "moravel-lab: cannot read " << ballFile << "; give --ball-size PX\n";
        return kFileError;
    }
    const std::int32_t ballWidth = settings.sheet->CellWidth();
    const std::int32_t ballHeight = settings.sheet->CellHeight();

    // One field per volume level, worked out once and reused for each temperature: five
    // temperatures and five volumes make 25 runs from five fields.
    std::map<std::int32_t, model::FieldSize> fields;
    for (const std::int32_t volume : options.volumes) {
        const model::FieldSize field =
            lab::MainWindowField(options.screenWidth, options.screenHeight, volume, folder);
        const std::int64_t capacity = lab::Capacity(field, ballWidth, ballHeight);
        std::ostringstream problem;
        // With no room for a single ball, fewer balls would not help, so the message names the
        // option that sets the size: --ball-size if it was given, else --screen, as the size then
        // comes from the picture. With some room, the number of balls is to blame.
        if (capacity == 0) {
            problem << (options.ballSize ? "--ball-size" : "--screen") << ": balls of " << ballWidth
                    << "x" << ballHeight << " px do not fit";
        } else if (capacity < options.balls) {
            problem << "--balls: " << options.balls << " balls of " << ballWidth << "x"
                    << ballHeight << " px do not fit side by side";
        }
        // The stream doubles as the flag: it is empty if the balls fit.
        if (!problem.str().empty()) {
            problem << " in the " << field.width << "x" << field.height << " field of volume level "
                    << volume;
            if (capacity > 0) problem << " (at most " << capacity << ")";
            return usageError(problem.str());
        }
        fields[volume] = field;
    }

    std::vector<lab::Run> runs;
    // Temperature is the outer loop, so all volumes of one temperature stand together in the
    // tables.
    for (const std::int32_t temperature : options.temperatures) {
        for (const std::int32_t volume : options.volumes) {
            runs.push_back({temperature, volume, fields[volume]});
        }
    }
    std::vector<lab::Result> results;
    {
        // The block ends the bar's life before anything goes to standard output, so the bar is
        // erased before the tables appear.
        ProgressBar bar;
        results = lab::MeasureAll(runs, settings, [&bar](double fraction) { bar(fraction); });
    }

    std::vector<lab::Figures> figures;
    for (const lab::Result& result : results) figures.push_back(lab::FiguresOf(result));
    std::cout << options.balls << " balls of " << ballWidth << "x" << ballHeight << " px"
              << (options.ballSize ? "" : " (ball.bmp)") << ", " << options.ticks
              << " ticks a run, screen " << options.screenWidth << "x" << options.screenHeight
              << ", seed "
              << (options.seed ? std::to_string(*options.seed) : "of the demonstration")
              << "\nT temperature level, V volume level; the ideal gas of points has PA/(N<v2>) = "
                 "0.5\n\n"
              << lab::Table(figures) << "\nPressure on each wall\n"
              << lab::WallTable(results);
    // The tables are already printed, so a failed write does not lose the figures on screen. An
    // empty name means that the file was not asked for; if the CSV fails, the SVG is not tried.
    if (!options.csv.empty() && !writeFile(options.csv, lab::Csv(figures))) return kFileError;
    if (!options.svg.empty() && !writeFile(options.svg, lab::Svg(figures))) return kFileError;
    return kDone;
}

}  // namespace

int main(int argc, char** argv) {
    // Handlers are tried in order: an arithmetic error ends with code 3, other standard exceptions
    // with 1.
    try {
        const std::vector<std::string_view> arguments(argv + 1, argv + argc);
        const auto parsed = lab::ParseArguments(arguments);
        if (const auto* error = std::get_if<lab::UsageError>(&parsed)) {
            return usageError(error->message);
        }
        const lab::Options& options = std::get<lab::Options>(parsed);
        // Help comes before run, so it works without a readable ball.bmp.
        if (options.help) {
            std::cout << lab::HelpText();
            return kDone;
        }
        return run(options);
    } catch (const numeric::ArithmeticError& error) {
        std::cerr << "moravel-lab: " << error.what() << "\n";
        return kArithmeticError;
    } catch (const std::exception& error) {
        std::cerr << "moravel-lab: " << error.what() << "\n";
        return kFileError;
    }
}
