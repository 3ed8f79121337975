// A window showing four coloured quadrants, for tests that photograph the screen.
//   patternwindow TITLE SIZE
// The window is SIZE x SIZE pixels: red at the top left, green at the top right, blue at the bottom left,
// yellow at the bottom right. Prints its X window id (decimal) once it is on screen; runs until SIGTERM.
#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>
#include <cstdio>

namespace {
class PatternWindow : public QRasterWindow {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const int w = width() / 2;
        const int h = height() / 2;
        painter.fillRect(0, 0, w, h, QColor(255, 0, 0));
        painter.fillRect(w, 0, width() - w, h, QColor(0, 255, 0));
        painter.fillRect(0, h, w, height() - h, QColor(0, 0, 255));
        painter.fillRect(w, h, width() - w, height() - h, QColor(255, 255, 0));
    }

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
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: patternwindow TITLE SIZE\n");
        return 2;
    }
    PatternWindow window;
    window.setTitle(arguments[1]);
    const int size = arguments[2].toInt();
    window.resize(size, size);
    window.show();
    return app.exec();
}
