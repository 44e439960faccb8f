// What showing a tick costs on Qt's painted path, side by side in one run: the standard
// scene's tick followed by the painted client area's paint of the rectangles the balls left
// and reached, against the same with a paint that hands the surface to Qt as it is, without
// the copy that makes its pixels opaque (which a compositor needs, and which is what the
// program must not skip). A third pair times the tick with and without the painted present.
// Runs on Qt's offscreen platform; QT_SCALE_FACTOR=2 gives the figures at a ratio of 2.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <cstdlib>
#include <type_traits>

#include "bench/SideBySide.h"
#include "bench/StandardScene.h"
#include "platform/window/qt/PaintedClientArea.h"

namespace {

const char* const kBallFolder = MORAVEL_BALL_FOLDER;

// The surface given to Qt as it is: what painting costs without the opaque copy.
class UncopiedArea final : public QWidget {
public:
    explicit UncopiedArea(gdi::PixelView pixels)
        : m_image(reinterpret_cast<const uchar*>(pixels.pixels), pixels.width, pixels.height,
                  qsizetype(pixels.stride) * 4, QImage::Format_RGB32) {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        for (const QRect& area : event->region()) painter.drawImage(area.topLeft(), m_image, area);
    }

private:
    QImage m_image;
};

// A scene and a window whose client area shows its surface.
template <class Area>
class Shown {
public:
    Shown() : m_scene(kBallFolder), m_area(makeArea()) {
        m_area->resize(bench::StandardScene::kField.width, bench::StandardScene::kField.height);
        m_area->show();
        m_area->repaint();
    }
    ~Shown() { delete m_area; }
    Shown(const Shown&) = delete;
    Shown& operator=(const Shown&) = delete;

    void Tick() { m_scene.Tick(); }
    void TickAndPresent() {
        QRegion region = ballRectangles();
        m_scene.Tick();
        region += ballRectangles();
        m_area->repaint(region);
    }

private:
    QWidget* makeArea() {
        const gdi::PixelView pixels = gdi::colourPixels(m_scene.WindowSurface());
        if constexpr (std::is_same_v<Area, UncopiedArea>) {
            return new UncopiedArea(pixels);
        } else {
            return new platform::qt::PaintedClientArea(nullptr, pixels, {});
        }
    }
    QRegion ballRectangles() const {
        QRegion region;
        for (const auto& ball : m_scene.AllBalls()) {
            region += QRect(ball->DrawnX(), ball->DrawnY(), ball->Width(), ball->Height());
        }
        return region;
    }

    bench::StandardScene m_scene;
    QWidget* m_area;
};

void PaintedAgainstUncopiedPresent(benchmark::State& state) {
    Shown<platform::qt::PaintedClientArea> painted;
    Shown<UncopiedArea> uncopied;
    bench::runSideBySide(
        state, 8, [&] { painted.TickAndPresent(); }, [&] { uncopied.TickAndPresent(); });
}
BENCHMARK(PaintedAgainstUncopiedPresent);

void TickWithPaintedPresentAgainstTick(benchmark::State& state) {
    Shown<platform::qt::PaintedClientArea> presented;
    Shown<platform::qt::PaintedClientArea> alone;
    bench::runSideBySide(
        state, 8, [&] { presented.TickAndPresent(); }, [&] { alone.Tick(); });
}
BENCHMARK(TickWithPaintedPresentAgainstTick);

}  // namespace

int main(int argc, char** argv) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
