#pragma once
// Runs moravel-probe as a program of its own, the way a user starts the demonstration: a script
// file in, standard output and error to files, an optional address-space limit, and an alarm
// that ends a run that hangs.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace reliability::testing {

struct ProbeRun {
    bool exited = false;  // false: ended by a signal (the hang alarm among them)
    int exitStatus = -1;
    int signal = 0;
    std::int64_t peakKilobytes = 0;  // largest resident set size, KiB
    std::string out;
    std::string err;
};

struct ProbeLimits {
    std::optional<std::uint64_t> addressSpaceBytes;  // RLIMIT_AS for the probe
    unsigned hangSeconds = 120;                      // SIGALRM after this, ending the run
};

// Runs `probe script` with standard input from /dev/null; scratch is a folder for its output.
ProbeRun runProbe(const std::filesystem::path& probe, const std::filesystem::path& script,
                  const std::filesystem::path& scratch, const ProbeLimits& limits);

std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const std::string& bytes);

// A scratch folder of its own under the temporary folder, removed with everything in it.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

}  // namespace reliability::testing
