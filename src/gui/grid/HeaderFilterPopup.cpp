/*
 * Shows a column's filter values in a popup frame and reports the one that is picked. The
 * constructor puts a filtering proxy between the texts and the list view, so a row on screen can
 * differ from a row of m_entries. Clicks, Enter and direct calls meet in choose(), which takes
 * rows of the whole list; the popup's own handlers therefore map through m_shown first.
 */
#include "grid/HeaderFilterPopup.h"

#include "i18n/Translator.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QScreen>
#include <QSortFilterProxyModel>
#include <QStringListModel>
#include <QVBoxLayout>

HeaderFilterPopup::HeaderFilterPopup(std::vector<FilterValueEntry> entries, const FilterCondition* current,
                                     QWidget* parent)
    : QFrame(parent, Qt::Popup), m_entries(std::move(entries)) {
    setObjectName(QStringLiteral("HeaderFilterPopup"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("lvFilterValues"));
    m_list->setUniformItemSizes(true);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setFrameShape(QFrame::NoFrame);
    QStringList texts;
    texts.reserve(static_cast<qsizetype>(m_entries.size()));
    int currentRow = 0;
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        texts.append(m_entries[i].text);
        const auto& c = m_entries[i].condition;
        // Row 0 stays marked when there is no current condition or no entry equals it in both
        // operator and value.
        if (current && c && c->op == current->op && c->value == current->value) currentRow = static_cast<int>(i);
    }
    m_model = new QStringListModel(texts, this);
    m_shown = new QSortFilterProxyModel(this);
    m_shown->setSourceModel(m_model);
    m_shown->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_list->setModel(m_shown);
    m_list->setCurrentIndex(m_shown->mapFromSource(m_model->index(currentRow)));
    if (entryCount() > SearchBoxFrom) {
        // A long list of values gets a search box: typing keeps the entries that contain the text.
        m_search = new QLineEdit(this);
        m_search->setObjectName(QStringLiteral("edFilterSearch"));
        m_search->setPlaceholderText(Tr("Search"));
        m_search->setClearButtonEnabled(true);
        m_search->installEventFilter(this);
        layout->addWidget(m_search);
        // The filter can hide the current row, so the first match becomes current and Enter takes
        // it at once.
        connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
            m_shown->setFilterFixedString(text);
            if (m_shown->rowCount() > 0) m_list->setCurrentIndex(m_shown->index(0, 0));
        });
    }
    layout->addWidget(m_list);
    const auto chooseShown = [this](const QModelIndex& index) { choose(m_shown->mapToSource(index).row()); };
    connect(m_list, &QListView::clicked, this, chooseShown);
    connect(m_list, &QListView::activated, this, chooseShown);
}

bool HeaderFilterPopup::eventFilter(QObject* watched, QEvent* event) {
    // Up, Down and Enter in the search box act on the list.
    if (watched == m_search && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            // The focus stays in the search box; returning true keeps the box from handling the
            // key as well.
            QCoreApplication::sendEvent(m_list, event);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (m_list->currentIndex().isValid()) choose(m_shown->mapToSource(m_list->currentIndex()).row());
            return true;
        default:
            break;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void HeaderFilterPopup::popup(const QPoint& globalTopLeft, int minimumWidth) {
    // An empty list has a size hint of -1, hence the lower limit. With 30 entries of 20 pixels the
    // height is 16 * 20 + 6 = 326, plus the search box.
    const int rowHeight = std::max(18, m_list->sizeHintForRow(0));
    const int rows = std::min<int>(static_cast<int>(m_entries.size()), 16);
    int width = std::max(minimumWidth, 160);
    for (int i = 0; i < std::min<int>(static_cast<int>(m_entries.size()), 200); ++i)
        width = std::max(width, m_list->fontMetrics().horizontalAdvance(m_entries[std::size_t(i)].text) + 40);
    // The cap comes last and beats minimumWidth: under a column 500 pixels wide the popup still
    // gets 420.
    width = std::min(width, 420);
    resize(width, rows * rowHeight + 6 + (m_search ? m_search->sizeHint().height() : 0));
    QPoint at = globalTopLeft;
    if (const QScreen* screen = QGuiApplication::screenAt(globalTopLeft)) {
        const QRect area = screen->availableGeometry();
        at.setX(std::min(at.x(), area.right() - width));
        // Without room below, the popup goes above the point: at y 900 with height 326 and a
        // screen bottom of 1079 it moves to 900 - 326 - 24 = 550, but not above the top of the
        // screen.
        if (at.y() + height() > area.bottom()) at.setY(std::max(area.top(), at.y() - height() - 24));
    }
    move(at);
    show();
    if (m_search)
        m_search->setFocus();
    else
        m_list->setFocus();
    m_list->scrollTo(m_list->currentIndex());
}

void HeaderFilterPopup::choose(int row) {
    if (row < 0 || row >= entryCount()) return;
    // The copy keeps the signal's argument independent of m_entries, as close() starts the
    // deletion of the popup (WA_DeleteOnClose).
    const FilterValueEntry entry = m_entries[std::size_t(row)];
    close();
    emit chosen(entry);
}
