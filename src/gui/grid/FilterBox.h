#pragma once

#include <QLineEdit>

// The filter box of the tool bar: a text box with two picture buttons, the first (also the Enter key)
// applies the text as a filter on the captions, the second (also the Escape key) clears it. The keys act
// when they are released.
class FilterBox : public QLineEdit {
    Q_OBJECT
public:
    explicit FilterBox(QWidget* parent = nullptr);

    QAction* applyButton() const { return m_apply; }
    QAction* clearButton() const { return m_clear; }

signals:
    void applyRequested();
    void clearRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    QAction* m_apply = nullptr;
    QAction* m_clear = nullptr;
};
