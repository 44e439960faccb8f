// Reading the ball file on POSIX systems.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "RegularFile.h"

namespace gdi {
namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int descriptor) : m_descriptor(descriptor) {}
    ~FileDescriptor() {
        if (m_descriptor >= 0) ::close(m_descriptor);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_descriptor; }

private:
    int m_descriptor{-1};
};

}  // namespace

// O_NONBLOCK keeps the open from waiting on a FIFO; fstat then refuses the FIFO, devices and
// directories.
std::variant<FileBytes, LoadFailure> readRegularFile(const std::string& path) {
    if (path.empty() || path.find('\0') != std::string::npos) return LoadFailure::CannotBeOpened;
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.get() < 0) return LoadFailure::CannotBeOpened;
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) return LoadFailure::CannotBeOpened;
    if (!S_ISREG(status.st_mode)) return LoadFailure::NotABitmapFile;
    if (status.st_size > kMaxBitmapFileBytes) return LoadFailure::TooLarge;

    FileBytes data(std::size_t(status.st_size));
    std::size_t filled = 0;
    while (filled < data.size()) {
        const ssize_t got = ::read(file.get(), data.data() + filled, data.size() - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return LoadFailure::CannotBeOpened;
        if (got == 0) break;  // the file shrank after fstat
        filled += std::size_t(got);
    }
    data.resize(filled);
    return data;
}

}  // namespace gdi
