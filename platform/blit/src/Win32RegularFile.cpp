// Reading the ball file on Windows, through its UTF-16 name: classroom PCs often have Chinese
// user and folder names, which no 8-bit code page may hold.
#include "RegularFile.h"

// After the blit layer's headers: Windows' macros share names with its interface.
#include <windows.h>

namespace {
// Out here: inside namespace gdi, the macro's HANDLE would be the blit layer's.
const ::HANDLE kInvalidHandle = INVALID_HANDLE_VALUE;
}  // namespace

namespace gdi {
namespace {

class FileHandle {
public:
    explicit FileHandle(::HANDLE handle) : m_handle(handle) {}
    ~FileHandle() {
        if (m_handle != kInvalidHandle) CloseHandle(m_handle);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ::HANDLE get() const { return m_handle; }

private:
    ::HANDLE m_handle;
};

// The UTF-8 path as UTF-16; empty for text that is not UTF-8.
std::wstring widePath(const std::string& path) {
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(),
                                           static_cast<int>(path.size()), nullptr, 0);
    if (length <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), static_cast<int>(path.size()),
                        wide.data(), length);
    return wide;
}

}  // namespace

std::variant<FileBytes, LoadFailure> readRegularFile(const std::string& path) {
    if (path.empty() || path.find('\0') != std::string::npos) return LoadFailure::CannotBeOpened;
    const std::wstring wide = widePath(path);
    if (wide.empty()) return LoadFailure::CannotBeOpened;
    // A directory opens only with FILE_FLAG_BACKUP_SEMANTICS: asked for, so that it is told
    // apart as not a bitmap file, as on Linux.
    const FileHandle file(CreateFileW(wide.c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (file.get() == kInvalidHandle) return LoadFailure::CannotBeOpened;
    // Pipes, consoles and devices are no files on a disk; they may not even say more of
    // themselves.
    if (GetFileType(file.get()) != FILE_TYPE_DISK) return LoadFailure::NotABitmapFile;
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(file.get(), &information)) return LoadFailure::CannotBeOpened;
    if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return LoadFailure::NotABitmapFile;
    }
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size)) return LoadFailure::CannotBeOpened;
    if (size.QuadPart > kMaxBitmapFileBytes) return LoadFailure::TooLarge;

    FileBytes data(static_cast<std::size_t>(size.QuadPart));
    std::size_t filled = 0;
    while (filled < data.size()) {
        DWORD got = 0;
        if (!ReadFile(file.get(), data.data() + filled, static_cast<DWORD>(data.size() - filled),
                      &got, nullptr)) {
            return LoadFailure::CannotBeOpened;
        }
        if (got == 0) break;  // the file shrank after its size was read
        filled += got;
    }
    data.resize(filled);
    return data;
}

}  // namespace gdi
