/*
 * Finds the folder that holds the running program, as UTF-8 on Windows and as the native path
 * elsewhere, and falls back to "." when the system gives no answer.
 */
#include "platform/window/ExecutableFolder.h"

#include <filesystem>

#ifdef _WIN32
#include <windows.h>
#endif

namespace platform {

#ifdef _WIN32

std::string executableFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (length == 0) return ".";
        // A truncated path reports the full buffer size as its length, so only a strictly shorter
        // length proves that the path is whole.
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    // The folder without a trailing separator, except at a drive's root ("C:\").
    std::size_t cut = path.find_last_of(L"\\/");
    if (cut == std::wstring::npos) return ".";
    // "C:" alone would mean the current folder of that drive, so the separator stays.
    if (cut == 2 && path[1] == L':') ++cut;
    path.resize(cut);
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, path.data(), int(path.size()), nullptr, 0,
                                          nullptr, nullptr);
    if (bytes <= 0) return ".";
    std::string folder(std::size_t(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, path.data(), int(path.size()), folder.data(), bytes, nullptr,
                        nullptr);
    return folder;
}

#else

std::string executableFolder() {
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::canonical("/proc/self/exe", error);
    return error ? "." : executable.parent_path().string();
}

#endif

}  // namespace platform
