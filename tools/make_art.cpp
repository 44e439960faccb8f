// Draws the demonstration's pictures: the ball sheet the program loads, its icon in the classic
// palettized forms and in full colour, and a preview for checking the ball by eye.
//
// Usage: make_art <output folder>

#include <QImage>
#include <QString>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/bmp/BmpWriter.h"
#include "tools/art/BallSheet.h"
#include "tools/art/IcoWriter.h"
#include "tools/art/Icon.h"
#include "tools/art/IconSvg.h"
#include "tools/art/Preview.h"

namespace {

void write(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    if (!bmp::writeFile(path, bytes)) throw std::runtime_error("cannot write " + path.string());
}

void writeText(const std::string& text, const std::filesystem::path& path) {
    std::ofstream file(path, std::ios::binary);
    file << text;
    if (!file.flush()) throw std::runtime_error("cannot write " + path.string());
}

void savePng(const QImage& image, const std::filesystem::path& path) {
    if (!image.save(QString::fromStdString(path.string()), "PNG"))
        throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    try {
        const std::filesystem::path out(argv[1]);
        std::filesystem::create_directories(out);

        write(out / "ball.bmp", bmp::encode(art::kBallSize, art::kBallSize, art::renderBall()));

        std::vector<QImage> icons;
        for (const art::IconLayout& layout : art::iconLayouts()) {
            icons.push_back(art::renderIcon(layout));
            savePng(icons.back(), out / ("moravel-" + std::to_string(layout.size) + ".png"));
        }
        write(out / "moravel.ico", art::encodeIco(icons));
        // The desktop's larger sizes and the scalable one; the classic icon keeps its three.
        const art::IconLayout largest = art::iconLayouts().front();
        for (int size : {64, 128, 256}) {
            savePng(art::renderIcon(art::scaledLayout(largest, size)),
                    out / ("moravel-" + std::to_string(size) + ".png"));
        }
        writeText(art::iconSvg(largest), out / "moravel.svg");

        savePng(art::preview(out / "ball.bmp"), out / "preview.png");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_art: %s\n", e.what());
        return 1;
    }
    return 0;
}
