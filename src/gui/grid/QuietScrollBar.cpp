/*
 * Holds back the repaint that a range, step or value change would cause: sliderChange queues one
 * check, and updateIfChanged passes the change to the base class only if the look differs from the
 * one paintEvent recorded.
 */
#include "grid/QuietScrollBar.h"

#include <QStyleOptionSlider>

QuietScrollBar::Look QuietScrollBar::look() const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    return Look{style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this),
                value() == minimum(), value() == maximum()};
}

void QuietScrollBar::sliderChange(SliderChange change) {
    const bool mayKeepLook = change == SliderRangeChange || change == SliderStepsChange || change == SliderValueChange;
    if (!mayKeepLook || !m_hasPainted || !isVisible()) {
        QScrollBar::sliderChange(change);
        return;
    }
    // Changes made before the queued check runs share it, so a range change and its value change
    // are compared once.
    if (m_checkPending) return;
    m_checkPending = true;
    QMetaObject::invokeMethod(this, &QuietScrollBar::updateIfChanged, Qt::QueuedConnection);
}

void QuietScrollBar::updateIfChanged() {
    m_checkPending = false;
    if (look() != m_painted) QScrollBar::sliderChange(SliderValueChange);
}

void QuietScrollBar::paintEvent(QPaintEvent* event) {
    QScrollBar::paintEvent(event);
    m_painted = look();
    m_hasPainted = true;
}
