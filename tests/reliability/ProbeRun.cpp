/*
 * Runs a program in a forked child whose standard streams point at /dev/null and two files, waits
 * for it, and returns how it ended, its peak memory and its output. The text passes through files
 * in the scratch folder, so it is read back after the wait has reaped the child. Failures in the
 * parent are thrown; the child reports its own as an exit status. The file helpers and the scratch
 * folder serve the same runs.
 */
#include "ProbeRun.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fs = std::filesystem;

namespace reliability::testing {

std::string readFile(const fs::path& path) {
    // A file that cannot be opened yields an empty string, not an error.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

TemporaryFolder::TemporaryFolder() {
    std::string pattern = (fs::temp_directory_path() / "moravel-reliability-XXXXXX").string();
    // mkdtemp overwrites the X's in place, so it needs a writable buffer, which afterwards holds
    // the real name.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
}

TemporaryFolder::~TemporaryFolder() {
    // With an error code remove_all reports a failure there instead of throwing out of the
    // destructor.
    std::error_code ignored;
    fs::remove_all(m_path, ignored);
}

ProbeRun runProbe(const fs::path& probe, const fs::path& script, const fs::path& scratch,
                  const ProbeLimits& limits) {
    const fs::path outPath = scratch / "probe.out";
    const fs::path errPath = scratch / "probe.err";
    // Everything the child needs is made before fork: after it, only calls that are safe there.
    const std::string probeText = probe.string(), scriptText = script.string();
    const std::string outText = outPath.string(), errText = errPath.string();

    const pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        const int in = ::open("/dev/null", O_RDONLY);
        const int out = ::open(outText.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errText.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Status 126 marks a failed setup, 127 a failed exec. _exit leaves the stdio buffers
        // copied from the parent unflushed and runs none of its exit handlers.
        if (in < 0 || out < 0 || err < 0) ::_exit(126);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        // Set after fork, so the parent keeps its own limit; exec preserves it for the probe.
        if (limits.addressSpaceBytes) {
            const rlimit limit{*limits.addressSpaceBytes, *limits.addressSpaceBytes};
            if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(126);
        }
        ::alarm(limits.hangSeconds);  // kept across exec: its signal ends the probe
        ::execl(probeText.c_str(), probeText.c_str(), scriptText.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }

    int status = 0;
    rusage usage{};
    // wait4 also fills in the resource usage of this one child. A signal handled in the parent can
    // interrupt the wait, which is then started again.
    while (::wait4(child, &status, 0, &usage) < 0) {
        if (errno != EINTR) throw std::runtime_error("wait4 failed");
    }
    ProbeRun run;
    run.exited = WIFEXITED(status);
    // A run ended by SIGALRM gives exited false, exitStatus -1 and signal SIGALRM; a normal end
    // gives signal 0.
    run.exitStatus = run.exited ? WEXITSTATUS(status) : -1;
    run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    run.peakKilobytes = usage.ru_maxrss;
    run.out = readFile(outPath);
    run.err = readFile(errPath);
    return run;
}

}  // namespace reliability::testing
