#include "quickaccess/QuickAccess.h"

#include "browse/QuickLists.h"
#include "i18n/Translator.h"
#include "platform/GlobalHotKey.h"
#include "platform/KeySender.h"
#include "quickaccess/HotKeyMenu.h"
#include "quickaccess/fSideBar.h"
#include "settings/SettingsKeys.h"

#include <QCursor>

QuickAccess::QuickAccess(IniObject& settings, const ItemTable& table, std::unique_ptr<GlobalHotKey> hotKey,
                         std::unique_ptr<KeySender> keys, HotKeyPaste::CopyItem copyItem, QObject* parent)
    : QObject(parent), m_settings(settings), m_hotKey(std::move(hotKey)), m_keys(std::move(keys)),
      m_copyItem(std::move(copyItem)), m_lists(new QuickLists(table, settings, this)),
      m_menu(new HotKeyMenu(*m_lists, settings, this)), m_paste(new HotKeyPaste(*m_keys, m_copyItem, this)) {
    // Queued: the press is read inside the native event filter, the menu opens after it.
    connect(m_hotKey.get(), &GlobalHotKey::activated, this, &QuickAccess::showMenu, Qt::QueuedConnection);
    connect(m_menu, &HotKeyMenu::entryChosen, m_paste, [this](qint32 id) { m_paste->paste(id); });
    connect(m_paste, &HotKeyPaste::pasted, this, &QuickAccess::ShowFocusedItem);
    connect(m_lists, &QuickLists::refreshRequested, this, [this] {
        if (frmSB) frmSB->fill(m_lists->Build());
    });
}

QuickAccess::~QuickAccess() {
    freeSidebar();
    ReleaseHotKey();
}

void QuickAccess::setIconList(const IconList* icons) {
    m_icons = icons;
    m_menu->setIconList(icons);
    m_lists->UpdateHKMenu();
}

void QuickAccess::ApplyHotKey() {
    const QString value = Read(m_settings, Keys::HotKey);
    const HotKeyCombination combination = HotKeyCombination::Parse(value);
    const GlobalHotKey::Result result = m_hotKey->grab(combination);
    if (result == GlobalHotKey::Result::HeldByOther) {
        // Reported once per combination: a user who keeps it knows already.
        if (m_reportedHeld != value)
            emit statusMessage(Tr("The hot key %1 is used by another program").arg(combination.displayText()));
        m_reportedHeld = value;
    } else {
        m_reportedHeld.clear();
        emit hotKeyRegistered(); // a message that an earlier combination was held no longer holds
    }
    m_lists->UpdateHKMenu();
}

void QuickAccess::ReleaseHotKey() {
    m_hotKey->ungrab();
}

void QuickAccess::showMenu() {
    m_paste->rememberFocus();
    m_menu->popup(QCursor::pos());
}

bool QuickAccess::pasteItem(qint32 id) {
    m_paste->rememberFocus();
    return m_paste->paste(id);
}

void QuickAccess::UpdateHKMenu() {
    m_lists->UpdateHKMenu();
}

void QuickAccess::RefreshQuickLists() {
    m_lists->RefreshQuickLists();
}

TfrmSideBar* QuickAccess::sideBar() const {
    return frmSB.data();
}

void QuickAccess::freeSidebar() {
    delete frmSB.data();
}

void QuickAccess::recreateSidebar() {
    freeSidebar();
    if (!Read(m_settings, Keys::ShowSidebar)) return;
    frmSB = new TfrmSideBar(m_icons);
    connect(frmSB, &TfrmSideBar::copyRequested, this,
            [this](qint32 id) { (m_sidebarCopy ? m_sidebarCopy : m_copyItem)(id); });
    frmSB->show();
    frmSB->fill(m_lists->Build());
}

void QuickAccess::Showsidebar1Click(bool checked) {
    Write(m_settings, Keys::ShowSidebar, checked);
    emit settingsChanged();
    recreateSidebar();
}
