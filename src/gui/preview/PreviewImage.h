#pragma once

#include <QImage>
#include <QWidget>

// The picture viewer of the preview (imgClipboardItem): the picture scaled down to fit the area, its
// aspect kept, centred, never enlarged past its own size.
class PreviewImage : public QWidget {
    Q_OBJECT
public:
    explicit PreviewImage(QWidget* parent = nullptr);
    void setImage(const QImage& image);
    const QImage& image() const { return m_image; }
    // Where the picture is drawn in a widget of this size.
    static QRect FitRect(const QSize& picture, const QSize& area);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
};
