#pragma once

#include <QScrollBar>

// A scroll bar that paints itself again after a change of its range, steps or value only when what it shows
// changed. One row added to a long table (and the table following it to its end) leaves the handle where it
// was, and the whole bar, a gradient the height of the window, is not painted again for it.
class QuietScrollBar : public QScrollBar {
    Q_OBJECT
public:
    using QScrollBar::QScrollBar;

protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // What the bar shows: where the handle is and which ends are reached.
    struct Look {
        QRect handle;
        bool atMinimum = false;
        bool atMaximum = false;
        bool operator==(const Look&) const = default;
    };
    Look look() const;
    // Paints the bar again if it no longer looks as painted. A range change and the value change that
    // follows it come one after the other: the bar is compared once both are made.
    void updateIfChanged();

    Look m_painted; // as last painted
    bool m_hasPainted = false;
    bool m_checkPending = false;
};
