/*
 * Draws the ball by testing 8 x 8 points in each pixel and averaging their colours, with the stage
 * colour standing in where a point misses the ball.
 */
#include "tools/art/BallSheet.h"

#include "tools/art/Shading.h"

namespace art {

std::vector<bmp::Rgb> renderBall() {
    constexpr int samples = 8;
    // Centre 16 and radius 15.5 make the ball span 0.5 to 31.5, half a pixel clear of each side.
    const Disc disc{kBallSize / 2.0, kBallSize / 2.0, kBallSize / 2.0 - 0.5, 1.6};
    std::vector<bmp::Rgb> pixels;
    for (int y = 0; y < kBallSize; ++y) {
        for (int x = 0; x < kBallSize; ++x) {
            Rgb sum;
            int inside = 0;
            for (int sy = 0; sy < samples; ++sy) {
                for (int sx = 0; sx < samples; ++sx) {
                    Rgb c;
                    const double px = x + (sx + 0.5) / samples, py = y + (sy + 0.5) / samples;
                    if (ballAt(disc, px, py, c)) {
                        ++inside;
                    } else {
                        c = kStage;
                    }
                    sum = sum + c;
                }
            }
            // See-through pixels must match the key exactly, so it is never blended: one hit in 64
            // already gives a solid pixel, 63 parts stage.
            if (inside == 0) {
                pixels.push_back(kKeyPixel);
                continue;
            }
            const Rgb c = sum * (1.0 / (samples * samples));
            pixels.push_back({channel(c.r), channel(c.g), channel(c.b)});
        }
    }
    return pixels;
}

}  // namespace art
