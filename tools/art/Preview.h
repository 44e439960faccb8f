#pragma once
// A picture for checking the ball by eye.

#include <QImage>

#include <filesystem>

namespace art {

// Reads the sheet back through an independent decoder and lays it on the stage the way the
// program does, with key green left out, enlarged twice. Throws when the sheet cannot be read.
QImage preview(const std::filesystem::path& ballPath);

}  // namespace art
