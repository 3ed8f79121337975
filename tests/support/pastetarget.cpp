// A window that receives pastes, for the hot-key tests.
//   pastetarget TITLE text    a line edit; prints "text: CONTENT" whenever its text changes
//   pastetarget TITLE image   prints "image: WIDTHxHEIGHT" when Ctrl+V brings a picture, "image: none" otherwise
//   pastetarget TITLE keys    prints every key press with its modifiers ("keys: Ctrl+Shift+V")
// Prints "ready" once the window is on screen; runs until SIGTERM. Standard Qt options apply (-name sets the
// window's class instance name, which tells a terminal from other windows).
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QVBoxLayout>
#include <cstdio>

namespace {
void Say(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

class KeyTarget : public QLabel {
public:
    explicit KeyTarget(bool images) : m_images(images) {
        setFocusPolicy(Qt::StrongFocus);
        setText(images ? QStringLiteral("Paste a picture here") : QStringLiteral("Press keys here"));
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (m_images) {
            if (event->matches(QKeySequence::Paste)) {
                const QImage image = QApplication::clipboard()->image();
                Say(image.isNull() ? QStringLiteral("image: none")
                                   : QStringLiteral("image: %1x%2").arg(image.width()).arg(image.height()));
            }
            return;
        }
        if (event->key() == Qt::Key_Control || event->key() == Qt::Key_Shift || event->key() == Qt::Key_Alt) return;
        Say(QStringLiteral("keys: ") + QKeySequence(event->keyCombination()).toString(QKeySequence::PortableText));
    }

private:
    bool m_images;
};

class Window : public QWidget {
public:
    void showEvent(QShowEvent* event) override {
        QWidget::showEvent(event);
        if (!m_announced) {
            m_announced = true;
            Say(QStringLiteral("ready"));
        }
    }

private:
    bool m_announced = false;
};
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const QString mode = arguments.value(2);
    if (arguments.size() != 3 ||
        (mode != QLatin1String("text") && mode != QLatin1String("image") && mode != QLatin1String("keys"))) {
        std::fprintf(stderr, "usage: pastetarget TITLE text|image|keys\n");
        return 2;
    }
    Window window;
    window.setWindowTitle(arguments[1]);
    window.resize(360, 120);
    auto* layout = new QVBoxLayout(&window);
    if (mode == QLatin1String("text")) {
        auto* edit = new QLineEdit(&window);
        edit->setObjectName(QStringLiteral("edit"));
        layout->addWidget(edit);
        QObject::connect(edit, &QLineEdit::textChanged,
                         [](const QString& text) { Say(QStringLiteral("text: ") + text); });
        edit->setFocus();
    } else {
        auto* target = new KeyTarget(mode == QLatin1String("image"));
        layout->addWidget(target);
        target->setFocus();
    }
    window.show();
    return app.exec();
}
