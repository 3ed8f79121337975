/*
 * Divides a splitter's height between its two panes whenever it is shown or resized. apply() works
 * from m_wanted, which comes from the stored height and later only from handle moves, so fitting a
 * small window never alters it.
 */
#include "main/PanelHeightKeeper.h"

#include <QEvent>
#include <QSplitter>
#include <algorithm>

PanelHeightKeeper::PanelHeightKeeper(QSplitter& splitter, std::optional<int> storedHeight,
                                     std::function<void(int)> store)
    : QObject(&splitter), m_splitter(splitter), m_store(std::move(store)) {
    if (storedHeight) m_wanted = std::max(0, *storedHeight);
    m_splitter.setStretchFactor(0, 0);
    m_splitter.setStretchFactor(1, 1);
    m_splitter.installEventFilter(this);
    connect(&m_splitter, &QSplitter::splitterMoved, this, [this] {
        // Moves reported during apply()'s own setSizes are not the user's and must not be stored.
        if (m_applying) return;
        m_wanted = m_splitter.sizes().value(0);
        if (m_store) m_store(*m_wanted);
    });
    apply();
}

bool PanelHeightKeeper::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_splitter && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) apply();
    return QObject::eventFilter(watched, event);
}

void PanelHeightKeeper::apply() {
    if (m_splitter.count() < 2) return;
    const int room = m_splitter.height() - m_splitter.handleWidth();
    if (room <= 0) return;
    const QWidget* second = m_splitter.widget(1);
    const int secondMinimum = std::max(second->minimumSizeHint().height(), second->minimumHeight());
    // A window too small for the stored height shrinks the pane for now; the stored height stays.
    const int wanted = m_wanted ? *m_wanted : int(room * FirstStartShare);
    // Stored 500, room 400 and a second minimum of 150 give 250 and 150; back at room 900 the
    // first pane gets its 500 again.
    const int first = std::clamp(wanted, 0, std::max(0, room - secondMinimum));
    if (m_splitter.sizes().value(0) == first && m_splitter.sizes().value(1) == room - first) return;
    m_applying = true;
    m_splitter.setSizes({first, room - first});
    m_applying = false;
}
