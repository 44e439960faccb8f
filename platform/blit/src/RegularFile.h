#pragma once
// Reading a whole file for the image loader, the one part of it that differs between systems:
// POSIX paths on Linux, UTF-16 paths on Windows (the UTF-8 path turned into Windows' own).

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "ImageLoader.h"

namespace gdi {

using FileBytes = std::vector<std::uint8_t>;

// The whole file, if it is a regular file of at most kMaxBitmapFileBytes: CannotBeOpened when it
// cannot be opened or read (a path that holds a NUL or, on Windows, is not UTF-8 included),
// NotABitmapFile when it is a directory, a FIFO, a device or anything but a regular file, and
// TooLarge past the limit.
std::variant<FileBytes, LoadFailure> readRegularFile(const std::string& path);

}  // namespace gdi
