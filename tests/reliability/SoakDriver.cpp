// soak_driver: a long run of the demonstration through moravel-probe at one volume level, with a
// temperature command at fixed intervals, checked from outside the program.
//
//   soak_driver PROBE VOLUME TICKS TEMPERATURE_EVERY SAMPLE_EVERY
//
// After every temperature command the driver reads the state and checks the rules of the model
// and of the temperature and volume commands; every SAMPLE_EVERY ticks it also reads the probe's
// resident set size from /proc while the probe waits for its next line. The live handle count
// must not move and the resident set must stay flat. Positions are not checked against the
// field: a ball may stand outside it for a while. Exit status 0 when everything held.

#include <fcntl.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// A resident set that grows by more than this over the run counts as growth: well above what
// the allocator's own bookkeeping moves, far below what a leak of a few bytes a tick adds.
constexpr std::int64_t kRssToleranceKilobytes = 1024;

struct Failure {
    std::string what;
};

void require(bool holds, const std::string& what) {
    if (!holds) throw Failure{what};
}

// The probe as a child with a pipe each way; its standard error is ours.
class ProbeProcess {
public:
    explicit ProbeProcess(const std::string& probe) {
        int toChild[2], fromChild[2];
        if (::pipe2(toChild, O_CLOEXEC) != 0 || ::pipe2(fromChild, O_CLOEXEC) != 0) {
            throw Failure{"pipe failed"};
        }
        m_pid = ::fork();
        if (m_pid < 0) throw Failure{"fork failed"};
        if (m_pid == 0) {
            ::dup2(toChild[0], 0);
            ::dup2(fromChild[1], 1);
            ::execl(probe.c_str(), probe.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(toChild[0]);
        ::close(fromChild[1]);
        m_in = ::fdopen(toChild[1], "w");
        m_out = ::fdopen(fromChild[0], "r");
    }
    ~ProbeProcess() {
        if (m_in != nullptr) std::fclose(m_in);
        if (m_out != nullptr) std::fclose(m_out);
        if (m_pid > 0) ::waitpid(m_pid, nullptr, 0);
    }
    ProbeProcess(const ProbeProcess&) = delete;
    ProbeProcess& operator=(const ProbeProcess&) = delete;

    void send(const std::string& lines) {
        require(std::fputs(lines.c_str(), m_in) >= 0 && std::fflush(m_in) == 0,
                "the probe stopped reading (see its message above)");
    }
    // The next line of output; the probe is then waiting for more input.
    std::string line() {
        std::string text;
        for (int c = std::fgetc(m_out); c != EOF && c != '\n'; c = std::fgetc(m_out)) {
            text.push_back(static_cast<char>(c));
        }
        require(!text.empty(), "the probe ended early (see its message above)");
        return text;
    }
    std::int64_t residentKilobytes() const {
        std::ifstream status("/proc/" + std::to_string(m_pid) + "/status");
        std::string key;
        while (status >> key) {
            if (key == "VmRSS:") {
                std::int64_t kilobytes = 0;
                status >> kilobytes;
                return kilobytes;
            }
            status.ignore(1 << 16, '\n');
        }
        throw Failure{"no VmRSS for the probe"};
    }
    // Closes its input and returns its exit status.
    int finish() {
        std::fclose(m_in);
        m_in = nullptr;
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

private:
    pid_t m_pid = -1;
    std::FILE* m_in = nullptr;
    std::FILE* m_out = nullptr;
};

QJsonObject item(const QJsonObject& state, const char* name, int index) {
    return state["menu"][name][index == 0 ? QString() : QString::number(index)].toObject();
}

// A temperature command and the level it leaves, given the level before.
struct TemperatureCommand {
    std::string line;
    int chosen;  // 1..5 for a level item; +1 raise, -1 lower
    bool item;

    int levelAfter(int level) const { return item ? chosen : std::clamp(level + chosen, 1, 5); }
};

// The commands in an order that a small generator of our own picks, the same on every run.
TemperatureCommand pickCommand(std::uint32_t& generator) {
    generator = generator * 1664525u + 1013904223u;
    const int pick = static_cast<int>((generator >> 16) % 7);
    if (pick < 5) return {"click t1 " + std::to_string(pick + 1) + "\n", pick + 1, true};
    if (pick == 5) return {"key Ctrl+T\n", +1, false};
    return {"key Ctrl+L\n", -1, false};
}

// The rules that hold after every command at volume level `volume` and temperature `level`.
void checkState(const QJsonObject& state, int volume, int level, std::int64_t ticks) {
    const std::string at = " at tick " + std::to_string(ticks);
    require(state["ticks"].toInteger() == ticks, "tick count" + at);
    const QJsonObject members = state["members"].toObject();
    const int speed = members["m_lSpeed"].toInt();
    const int tempItem = members["m_iTempItem"].toInt();
    require(tempItem == level, "m_iTempItem is not the level the commands chose" + at);
    require(speed == 2 * tempItem - 1, "m_lSpeed != 2 * m_iTempItem - 1" + at);
    require(members["m_lVolume"].toInt() == volume && members["m_iVolItem"].toInt() == volume,
            "m_lVolume or m_iVolItem left the volume level" + at);
    const double factor = (volume - 3) / 5.0 + 1;
    require(members["m_lFormWidth"].toInt() ==
                    static_cast<int>(std::floor(factor * members["m_lBaseWidth"].toInt())) &&
                members["m_lFormHeight"].toInt() ==
                    static_cast<int>(std::floor(factor * members["m_lBaseHeight"].toInt())),
            "the form size is not the volume level's" + at);
    require(state["form"]["width"].toInt() == members["m_lFormWidth"].toInt() &&
                state["form"]["height"].toInt() == members["m_lFormHeight"].toInt(),
            "the window is not at m_lFormWidth x m_lFormHeight" + at);

    for (int i = 1; i <= 5; ++i) {
        require(item(state, "t1", i)["checked"].toBool() == (i == tempItem),
                "temperature check marks" + at);
        require(item(state, "v1", i)["checked"].toBool() == (i == volume),
                "volume check marks" + at);
    }
    require(item(state, "Add_T", 9)["enabled"].toBool() == (speed < 9) &&
                item(state, "fall_T", 10)["enabled"].toBool() == (speed > 1),
            "enabled temperature items" + at);
    require(item(state, "add_v", 12)["enabled"].toBool() == (volume < 5) &&
                item(state, "minish_v", 13)["enabled"].toBool() == (volume > 1),
            "enabled volume items" + at);
    require(state["timer"]["enabled"].toBool() && !item(state, "m_begin", 2)["visible"].toBool() &&
                item(state, "m_stop", 3)["visible"].toBool(),
            "the demonstration is not running" + at);

    const QJsonArray balls = state["balls"].toArray();
    require(balls.size() == 12, "twelve balls" + at);
    for (const auto& value : balls) {
        const QJsonObject ball = value.toObject();
        require(ball["active"].toBool(), "an inactive ball" + at);
        require(std::abs(ball["xdir"].toInt()) <= speed && std::abs(ball["ydir"].toInt()) <= speed,
                "a ball faster than m_lSpeed" + at);
        require(ball["width"].toInt() == state["sheet"]["cellWidth"].toInt() &&
                    ball["height"].toInt() == state["sheet"]["cellHeight"].toInt(),
                "a ball not of the sheet's cell size" + at);
    }
}

struct Sample {
    std::int64_t ticks;
    int objects;
    std::int64_t residentKilobytes;
};

std::int64_t parseCount(const char* text) {
    std::int64_t value = 0;
    const char* end = text + std::char_traits<char>::length(text);
    const auto result = std::from_chars(text, end, value);
    if (result.ec != std::errc() || result.ptr != end || value <= 0) {
        std::cerr << "soak_driver: '" << text << "' is not a positive whole number\n";
        std::exit(2);
    }
    return value;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::cerr << "usage: soak_driver PROBE VOLUME TICKS TEMPERATURE_EVERY SAMPLE_EVERY\n";
        return 2;
    }
    const auto volume = static_cast<int>(parseCount(argv[2]));
    const std::int64_t totalTicks = parseCount(argv[3]);
    const std::int64_t temperatureEvery = parseCount(argv[4]);
    const std::int64_t sampleEvery = parseCount(argv[5]);
    if (volume > 5 || sampleEvery % temperatureEvery != 0) {
        std::cerr << "soak_driver: VOLUME is 1 to 5; SAMPLE_EVERY a multiple of "
                     "TEMPERATURE_EVERY\n";
        return 2;
    }
    ::signal(SIGPIPE, SIG_IGN);

    const std::string label = "soak volume " + std::to_string(volume) + ": ";
    std::vector<Sample> samples;
    try {
        ProbeProcess probe(argv[1]);
        auto readState = [&] {
            const QJsonDocument document =
                QJsonDocument::fromJson(QByteArray::fromStdString(probe.line()));
            require(document.isObject(), "the probe printed no state");
            return document.object();
        };
        probe.send("load\nclick v1 " + std::to_string(volume) + "\nkey Ctrl+B\nstate\n");
        QJsonObject state = readState();
        const std::int64_t firstTick = std::as_const(state)["ticks"].toInteger();
        int level = 3;
        checkState(state, volume, level, firstTick);
        const int objects = std::as_const(state)["gdi"]["objects"].toInt();
        samples.push_back({0, objects, probe.residentKilobytes()});

        std::uint32_t generator = static_cast<std::uint32_t>(volume);
        for (std::int64_t ran = temperatureEvery; ran <= totalTicks; ran += temperatureEvery) {
            const TemperatureCommand command = pickCommand(generator);
            probe.send("timer " + std::to_string(temperatureEvery) + "\n" + command.line +
                       "state\n");
            state = readState();
            level = command.levelAfter(level);
            checkState(state, volume, level, firstTick + ran);
            if (ran % sampleEvery != 0) continue;
            const Sample sample{ran, std::as_const(state)["gdi"]["objects"].toInt(),
                                probe.residentKilobytes()};
            samples.push_back(sample);
            std::cout << label << "tick " << sample.ticks << ", " << sample.objects
                      << " objects, RSS " << sample.residentKilobytes << " KiB" << std::endl;
            require(sample.objects == objects,
                    "the live handle count moved at tick " + std::to_string(ran));
        }
        require(probe.finish() == 0, "the probe did not end normally");
    } catch (const Failure& failure) {
        std::cerr << label << "FAILED: " << failure.what << "\n";
        return 1;
    }

    // Flat: from the first sample after the start on (the start builds what the run then
    // reuses), the resident set stays within the tolerance of it.
    const std::size_t firstRunning = samples.size() > 1 ? 1 : 0;
    std::int64_t highest = 0;
    for (std::size_t i = firstRunning; i < samples.size(); ++i) {
        highest = std::max(highest, samples[i].residentKilobytes);
    }
    const std::int64_t growth = highest - samples[firstRunning].residentKilobytes;
    std::cout << label << totalTicks << " ticks, objects " << samples.front().objects << " -> "
              << samples.back().objects << ", RSS " << samples.front().residentKilobytes << " -> "
              << samples.back().residentKilobytes << " KiB (growth after the first "
              << "sample " << growth << " KiB)\n";
    if (growth > kRssToleranceKilobytes) {
        std::cerr << label << "FAILED: the resident set grew by " << growth << " KiB\n";
        return 1;
    }
    return 0;
}
