// The yardsticks the real window is measured against: a plain Qt main window with a menu bar.
//   bare-window timer   a precise 10 ms timer whose handler does nothing
//   bare-window fill    its client area filled with one colour, the stage's sky blue
// Both run until they are closed or killed.

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <cstring>

namespace {

class Field : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), QColor(24, 186, 239));
    }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const bool fill = argc > 1 && std::strcmp(argv[1], "fill") == 0;
    QMainWindow window;
    window.setWindowTitle("Yardstick");
    // The same menu texts as the demonstration's, so that both load the same fonts.
    for (const char* title : {"演示（&S）", "物理量（&P）", "帮助（&H）"}) {
        window.menuBar()
            ->addMenu(QString::fromUtf8(title))
            ->addAction(QString::fromUtf8("开始（&B）"));
    }
    window.setCentralWidget(fill ? new Field : new QWidget);
    window.resize(914, 520);
    window.show();

    QTimer timer;
    long ticks = 0;
    if (!fill) {
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
        timer.start(10);
    }
    return application.exec();
}
