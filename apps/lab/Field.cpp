/*
 * Runs the program on a headless window system just far enough to set a volume level, then reads
 * the size of its window's client area.
 */
#include "apps/lab/Field.h"

#include "platform/window/headless/HeadlessWindowSystem.h"
#include "windows/Program.h"

namespace lab {

model::FieldSize MainWindowField(std::int32_t screenWidth, std::int32_t screenHeight,
                                 std::int32_t volume, const std::string& folder) {
    // The screen is given in twips: 1280 pixels across become 1280 * 15 = 19200.
    platform::headless::HeadlessWindowSystem system(
        platform::FixedScreen(static_cast<float>(screenWidth) * kTwipsPerPixel,
                              static_cast<float>(screenHeight) * kTwipsPerPixel, kTwipsPerPixel,
                              kTwipsPerPixel),
        platform::headless::Decoration{}, folder);
    numeric::Random random;
    Program program(system, random);
    program.Start();
    platform::headless::HeadlessForm& window = *system.form("Form1");
    window.userClick("v1", static_cast<std::int16_t>(volume));
    return {window.clientPixelsX(), window.clientPixelsY()};
}

}  // namespace lab
