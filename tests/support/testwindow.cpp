// A plain top-level window with a given title, for tests that need a window in front.
//   testwindow TITLE [WIDTH HEIGHT]
// Prints its X window id (decimal) once the window is on screen; runs until SIGTERM.
#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>
#include <cstdio>

namespace {
class TestWindow : public QRasterWindow {
protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(QRect(QPoint(), size()), Qt::darkCyan); }

    void exposeEvent(QExposeEvent* event) override {
        QRasterWindow::exposeEvent(event);
        if (isExposed() && !m_announced) {
            m_announced = true;
            std::printf("%llu\n", static_cast<unsigned long long>(winId()));
            std::fflush(stdout);
        }
    }

private:
    bool m_announced = false;
};
} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 2 && arguments.size() != 4) {
        std::fprintf(stderr, "usage: testwindow TITLE [WIDTH HEIGHT]\n");
        return 2;
    }
    TestWindow window;
    window.setTitle(arguments[1]);
    window.resize(arguments.size() == 4 ? QSize(arguments[2].toInt(), arguments[3].toInt()) : QSize(300, 200));
    window.show();
    return app.exec();
}
