#include "quickaccess/HotKeyMenu.h"

#include "browse/QuickLists.h"
#include "i18n/TranslateForm.h"
#include "i18n/Translator.h"
#include "quickaccess/ContentTypeIcon.h"
#include "settings/SettingsKeys.h"

#include <QAction>
#include <QMenu>

HotKeyMenu::HotKeyMenu(QuickLists& lists, const IniObject& settings, QObject* parent)
    : QObject(parent), m_lists(lists), m_settings(settings), pmHK(new QMenu) {
    pmHK->setObjectName(QStringLiteral("pmHK"));
    pmHK->setToolTipsVisible(true);
    const auto addSubmenu = [this](const QString& caption, const QString& name) {
        QMenu* submenu = pmHK->addMenu(caption);
        submenu->menuAction()->setObjectName(name);
        submenu->setObjectName(name + QStringLiteral("Menu"));
        submenu->setToolTipsVisible(true);
        return submenu;
    };
    m_lastUsed = addSubmenu(UiText("Last Used"), QStringLiteral("LastUsed1"));
    m_mostUsed = addSubmenu(UiText("Most Used"), QStringLiteral("MostUsed1"));
    m_favorites = addSubmenu(UiText("Favorites"), QStringLiteral("Favorites1"));
    pmHK->addSeparator()->setObjectName(QStringLiteral("N5"));
    pmHK->addAction(UiText("Cancel"))->setObjectName(QStringLiteral("Cancel1"));
    // Translated before it holds any entry: the entries are the user's captions.
    TranslateForm(*pmHK);
}

HotKeyMenu::~HotKeyMenu() {
    delete pmHK;
}

void HotKeyMenu::fill(QMenu* submenu, const QList<QuickEntry>& entries) {
    submenu->clear();
    for (const QuickEntry& entry : entries) {
        // Captions are user text: "&" must not turn into a mnemonic.
        QAction* action = submenu->addAction(ContentTypeIcon(m_icons, entry.contentType),
                                             QString(entry.text).replace(QLatin1Char('&'), QStringLiteral("&&")));
        action->setToolTip(entry.caption);
        action->setData(entry.id);
        const qint32 id = entry.id;
        connect(action, &QAction::triggered, this, [this, id] { emit entryChosen(id); });
    }
}

void HotKeyMenu::pmHKPopup() {
    m_lastUsed->menuAction()->setVisible(Read(m_settings, Keys::LastUsed));
    m_mostUsed->menuAction()->setVisible(Read(m_settings, Keys::MostUsed));
    m_favorites->menuAction()->setVisible(Read(m_settings, Keys::Favorites));
    if (!m_lists.hkMenuOutdated()) return;
    const QuickListsContent content = m_lists.Build();
    fill(m_lastUsed, content.lastUsed);
    fill(m_mostUsed, content.mostUsed);
    fill(m_favorites, content.favorites);
    m_lists.hkMenuRebuilt();
}

void HotKeyMenu::popup(const QPoint& at) {
    if (pmHK->isVisible()) return;
    pmHKPopup();
    pmHK->popup(at);
    // The program's window may be hidden: the menu takes the keyboard itself.
    pmHK->activateWindow();
    pmHK->setFocus(Qt::PopupFocusReason);
}
