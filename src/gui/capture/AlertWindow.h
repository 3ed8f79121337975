#pragma once

#include <QWidget>

// One small notice: a bold caption over its text, partly transparent, sized to its text, shown at the
// bottom right of the screen without taking the focus.
class AlertWindow : public QWidget {
    Q_OBJECT
public:
    AlertWindow(const QString& caption, const QString& text, QWidget* parent = nullptr);

    QString caption() const { return m_caption; }
    QString text() const { return m_text; }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QString m_caption;
    QString m_text;
};
