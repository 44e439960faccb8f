#pragma once
// What the loader tests read besides the loader itself: the bmpsuite's reference pictures
// (PNG), decoded by the platform's own PNG reader and not by the decoder under test, and a
// scratch folder of a test's own.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace gdi::testing {

struct ReferenceImage {
    std::int32_t width{0};
    std::int32_t height{0};
    std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, row by row from the top
};

// Empty when the picture cannot be read.
std::optional<ReferenceImage> readReference(const std::filesystem::path& png);

// Whether the tests run under Wine, whose image decoder has known gaps.
bool underWine();

// A fresh folder under the system's temporary folder, removed with everything in it.
class ScratchFolder {
public:
    explicit ScratchFolder(const char* prefix);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

}  // namespace gdi::testing
