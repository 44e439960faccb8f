#pragma once
// Writes .ico files of classic palettized images: each picture at 256 and at 16 colours, with
// the on/off mask such icons have.

#include <QImage>

#include <cstdint>
#include <vector>

namespace art {

// The file's bytes; images are square, at most 255 pixels a side.
std::vector<std::uint8_t> encodeIco(const std::vector<QImage>& images);

}  // namespace art
