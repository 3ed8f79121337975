#include "quickaccess/fSideBar.h"

#include "browse/QuickLists.h"
#include "i18n/TranslateForm.h"
#include "i18n/Translator.h"
#include "quickaccess/ContentTypeIcon.h"

#include <QGuiApplication>
#include <QListWidget>
#include <QPainter>
#include <QPolygon>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace {
QRect PrimaryScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 1280, 1024);
}

// The open/close button's picture: a double chevron.
QIcon OpenCloseIcon() {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(40, 70, 140), 2));
    for (const int x : {4, 9}) {
        painter.drawLine(x + 4, 3, x, 8);
        painter.drawLine(x, 8, x + 4, 13);
    }
    return QIcon(pixmap);
}
} // namespace

TfrmSideBar::TfrmSideBar(const IconList* icons, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_icons(icons) {
    setObjectName(QStringLiteral("frmSideBar"));
    setWindowTitle(UiText("Sidebar"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(FormWidth, FormHeight);
    setWindowOpacity(200.0 / 255.0); // honoured where a compositor runs, opaque otherwise

    btnOpenClose = new QToolButton(this);
    btnOpenClose->setObjectName(QStringLiteral("btnOpenClose"));
    btnOpenClose->setAccessibleName(UiText("Open/Close sidebar"));
    btnOpenClose->setGeometry(0, 0, 25, 25);
    btnOpenClose->setIcon(OpenCloseIcon());
    btnOpenClose->setAutoRaise(true);
    connect(btnOpenClose, &QToolButton::clicked, this, &TfrmSideBar::btnOpenCloseClick);

    cxPageControl1 = new QTabWidget(this);
    cxPageControl1->setObjectName(QStringLiteral("cxPageControl1"));
    cxPageControl1->setGeometry(FormWidth - 234, 0, 234, FormHeight);
    lvFavs = addPage(UiText("Favorites"), QStringLiteral("cxTabSheet1"), QStringLiteral("lvFavs"));
    lvLastUsed = addPage(UiText("Last Used"), QStringLiteral("cxTabSheet2"), QStringLiteral("lvLastUsed"));
    lvMostUsed = addPage(UiText("Most Used"), QStringLiteral("cxTabSheet3"), QStringLiteral("lvMostUsed"));
    cxPageControl1->setCurrentIndex(0);

    // The shape: a 30 x 27 tab at the top left, the body from x = 30 to the right edge.
    const int w = FormWidth;
    const int h = FormHeight;
    setMask(
        QRegion(QPolygon({QPoint(0, 0), QPoint(0, 27), QPoint(30, 27), QPoint(30, h), QPoint(w, h), QPoint(w, 0)})));

    // Halves rounded to the even neighbour, as the placement has always been computed.
    const QRect screen = PrimaryScreen();
    const int top = int(std::lrint(screen.height() / 2.0)) - int(std::lrint(h / 2.0));
    move(closedLeft(), screen.top() + top);

    m_slide = new QPropertyAnimation(this, "pos", this);
    TranslateForm(*this);
}

QListWidget* TfrmSideBar::addPage(const QString& caption, const QString& pageName, const QString& listName) {
    auto* page = new QWidget(cxPageControl1);
    page->setObjectName(pageName);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* list = new QListWidget(page);
    list->setObjectName(listName);
    list->setAccessibleName(caption);
    list->setViewMode(QListView::IconMode);
    list->setIconSize(QSize(32, 32));
    list->setGridSize(QSize(96, 72));
    list->setResizeMode(QListView::Adjust);
    list->setMovement(QListView::Static);
    list->setWordWrap(true);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(list);
    cxPageControl1->addTab(page, caption);
    connect(list, &QListWidget::itemDoubleClicked, this, &TfrmSideBar::lvFavsDblClick);
    return list;
}

int TfrmSideBar::closedLeft() const {
    const QRect screen = PrimaryScreen();
    return screen.right() + 1 - TabVisible;
}

int TfrmSideBar::openLeft() const {
    const QRect screen = PrimaryScreen();
    return std::min(closedLeft(), screen.right() + 1 - width());
}

void TfrmSideBar::fill(const QuickListsContent& content) {
    fillList(lvLastUsed, content.lastUsed);
    fillList(lvMostUsed, content.mostUsed);
    fillList(lvFavs, content.favorites);
}

void TfrmSideBar::fillList(QListWidget* list, const QList<QuickEntry>& entries) {
    list->clear();
    for (const QuickEntry& entry : entries) {
        auto* item = new QListWidgetItem(ContentTypeIcon(m_icons, entry.contentType), entry.text, list);
        item->setData(Qt::UserRole, entry.id);
        item->setToolTip(entry.caption);
    }
}

void TfrmSideBar::lvFavsDblClick(QListWidgetItem* item) {
    if (item) emit copyRequested(item->data(Qt::UserRole).toInt());
}

void TfrmSideBar::btnOpenCloseClick() {
    m_open = !m_open;
    const QPoint target(m_open ? openLeft() : closedLeft(), y());
    m_slide->stop();
    // Open in steps of 2 pixels, close in steps of 1, at about one step a millisecond.
    const int distance = std::abs(target.x() - x());
    m_slide->setDuration(m_open ? distance / 2 : distance);
    m_slide->setStartValue(pos());
    m_slide->setEndValue(target);
    m_slide->start();
}
