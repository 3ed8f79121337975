/*
 * Builds the grid's context menu once, then recomputes its state at every pop-up. The constructor
 * creates the fixed entries and ties the menu's aboutToShow to pmItemPopup, which reads the grid's
 * selection, sets what is enabled and refills the two submenus before the menu is seen. Group and
 * protection entries call the selection commands directly, while copy, open, reminder and share
 * leave as signals for others to answer. Version entries open their file through the desktop.
 */
#include "items/ItemMenu.h"

#include "browse/CopyBack.h"
#include "browse/DisplayFormat.h"
#include "grid/ItemGrid.h"
#include "grid/ItemTableModel.h"
#include "grid/SmallImages.h"
#include "i18n/Translator.h"
#include "items/SelectionCommands.h"
#include "platform/DesktopOpen.h"
#include "repository/Repository.h"
#include "sharing/ShareRules.h"

#include <QDir>
#include <QFileInfo>
#include <QMenu>

namespace {
// The object name is the untranslated identifier, so findChild and style sheets can address an
// entry whatever language its caption is in.
QAction* NamedAction(QMenu* menu, const char* name, const QString& caption, int picture) {
    QAction* action = menu->addAction(SmallImageIcon(picture), caption);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

// The part after the last slash: "/home/a/b.txt" gives "b.txt". A caption without a slash comes
// back whole, one ending in a slash gives an empty name.
QString FileNamePart(const QString& caption) {
    const qsizetype slash = caption.lastIndexOf(u'/');
    return slash < 0 ? caption : caption.mid(slash + 1);
}
} // namespace

// The menu is a child of parent, not of this object. The grid, repository, commands and desktop
// are kept as references, so they must outlive the menu's use.
ItemMenu::ItemMenu(ItemGrid& grid, Repository& repository, SelectionCommands& commands, DesktopOpen& desktop,
                   QWidget* parent)
    : QObject(parent), m_grid(grid), m_repository(repository), m_commands(commands), m_desktop(desktop) {
    m_menu = new QMenu(parent);
    m_menu->setObjectName(QStringLiteral("pmItem"));
    Copytoclipboard1 = NamedAction(m_menu, "Copytoclipboard1", UiText("Copy to clipboard"), 0);
    connect(Copytoclipboard1, &QAction::triggered, this, &ItemMenu::copyRequested);
    Opencontent1 = NamedAction(m_menu, "Opencontent1", UiText("Open/Edit content"), 4);
    connect(Opencontent1, &QAction::triggered, this, &ItemMenu::openRequested);
    SetAsReminder1 = NamedAction(m_menu, "SetAsReminder1", UiText("Set/Cancel A Reminder"), 11);
    connect(SetAsReminder1, &QAction::triggered, this, &ItemMenu::reminderRequested);
    ShareonFacebook1 = NamedAction(m_menu, "ShareonFacebook1", UiText("Share on Facebook"), 15);
    connect(ShareonFacebook1, &QAction::triggered, this, &ItemMenu::shareOnFacebookRequested);
    m_menu->setToolTipsVisible(true);
    Versions1 = m_menu->addMenu(SmallImageIcon(16), UiText("Versions"));
    Versions1->setObjectName(QStringLiteral("Versions1"));
    Versions1->menuAction()->setObjectName(QStringLiteral("Versions1Action"));
    m_menu->addSeparator()->setObjectName(QStringLiteral("N2"));
    SetGroupName1 = m_menu->addMenu(SmallImageIcon(6), UiText("Set Group Name"));
    SetGroupName1->setObjectName(QStringLiteral("SetGroupName1"));
    SetGroupName1->menuAction()->setObjectName(QStringLiteral("SetGroupName1Action"));
    // New Group, Clear Group and the separator N3 fill positions 0 to 2 of this submenu.
    // fillGroups keeps those three by position, so a fixed entry added or removed here needs its
    // start index changed too.
    NewGroup1 = NamedAction(SetGroupName1, "NewGroup1", UiText("New Group"), 9);
    connect(NewGroup1, &QAction::triggered, &m_commands, &SelectionCommands::NewGroup1Click);
    ClearGroup1 = NamedAction(SetGroupName1, "ClearGroup1", UiText("Clear Group"), 10);
    connect(ClearGroup1, &QAction::triggered, &m_commands, &SelectionCommands::ClearGroup1Click);
    SetGroupName1->addSeparator()->setObjectName(QStringLiteral("N3"));
    Protect1 = NamedAction(m_menu, "Protect1", UiText("Protect"), 7);
    connect(Protect1, &QAction::triggered, this, [this] { m_commands.SetProtection(true); });
    Unprotect1 = NamedAction(m_menu, "Unprotect1", UiText("Unprotect"), 8);
    connect(Unprotect1, &QAction::triggered, this, [this] { m_commands.SetProtection(false); });
    m_menu->addSeparator()->setObjectName(QStringLiteral("N4"));
    // The two layout actions are the grid's own. Adding them here does not take ownership, and
    // their enabled state is left alone at pop-up.
    m_menu->addAction(m_grid.saveLayoutAction());
    m_menu->addAction(m_grid.defaultLayoutAction());
    connect(m_menu, &QMenu::aboutToShow, this, &ItemMenu::pmItemPopup);
}

// The flag is stored but not applied to the entry until the next pop-up. The enum value is the
// array index, so a new Command needs a larger m_available.
void ItemMenu::setCommandAvailable(Command command, bool available) {
    m_available[int(command)] = available;
}

void ItemMenu::popup(const QPoint& globalPos) {
    m_menu->popup(globalPos);
}

void ItemMenu::pmItemPopup() {
    // One group row in the selection is enough to disable everything but the layout entries:
    // singleItem and filesTogether both become false, and the group and protection entries test it
    // themselves.
    const bool g = m_grid.selectionHasGroupRows();
    const bool singleItem = !g && m_grid.selectedRowCount() == 1;
    const QList<qint32> ids = m_grid.selectedItemIds();
    // ID 0 stands for no single item. The lookups below may then find nothing, which is why item
    // is tested before it is read.
    const qint32 id = singleItem && !ids.isEmpty() ? ids.first() : 0;

    fillVersions(singleItem, id);
    // Several file and folder items are copied together, as one file list.
    const bool filesTogether = !g && !FilesCopiedTogether(m_repository.table(), m_grid.focusedItemId(), ids).isEmpty();
    Copytoclipboard1->setEnabled((singleItem || filesTogether) && m_available[int(Command::Copy)]);
    // A copied page cannot be opened or edited.
    const auto item = m_repository.table().findById(id);
    Opencontent1->setEnabled(singleItem && m_available[int(Command::Open)] && item &&
                             item->ContentType != ContentKind::Html);
    SetAsReminder1->setEnabled(singleItem && m_available[int(Command::Reminder)]);
    // A text, URL or e-mail item, or a picture file, over a secure connection.
    ShareonFacebook1->setEnabled(singleItem && item && CanShareOnFacebook(*item) &&
                                 m_available[int(Command::ShareOnFacebook)]);
    SetGroupName1->menuAction()->setEnabled(!g);
    Protect1->setEnabled(!g);
    Unprotect1->setEnabled(!g);
    fillGroups();
}

void ItemMenu::fillVersions(bool singleItem, qint32 id) {
    // Clearing also deletes the entries of the previous pop-up, and the icon is reset so that an
    // early return does not leave the last item's picture behind.
    Versions1->clear();
    Versions1->setIcon(QIcon());
    const auto row = m_repository.table().findById(id);
    if (!singleItem || !row || !ContentKind::IsFileKind(row->ContentType)) {
        Versions1->menuAction()->setEnabled(false);
        return;
    }
    const QIcon picture = m_grid.model().contentTypeIcon(row->ContentType);
    Versions1->setIcon(picture);
    // Stored versions are named with a number and a semicolon before the file name, 0 the newest. An entry
    // names the file and when that version was stored, in the grid's date and time format.
    const QString name = FileNamePart(row->Caption);
    const QDir versions(m_repository.folders().VersionsFolder);
    QList<QPair<qint64, QString>> found; // number, file
    // Hidden and system files are left out of a listing unless asked for.
    for (const QString& file : versions.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const qsizetype semicolon = file.indexOf(u';');
        bool isNumber = false;
        // Splitting at the first semicolon keeps later ones in the name: "3;a;b.txt" is version 3
        // of "a;b.txt". A file with no semicolon, or nothing before it, is skipped, as is one
        // whose prefix is not a number.
        const qint64 number = semicolon > 0 ? file.left(semicolon).toLongLong(&isNumber) : 0;
        if (isNumber && file.mid(semicolon + 1) == name) found.append({number, file});
    }
    // Pairs compare by number first, so 2 comes before 10, which a sort by file name would
    // reverse. The newest version ends up on top.
    std::sort(found.begin(), found.end());
    const DisplaySettings& display = m_grid.model().displaySettings();
    for (const auto& [number, file] : std::as_const(found)) {
        const QString path = versions.filePath(file);
        const QString stored =
            FormatDateTimeText(display.dateTimeFormat, QFileInfo(path).lastModified(), display.locale);
        QAction* entry = Versions1->addAction(picture, name + QStringLiteral(" \u2014 ") + stored);
        entry->setToolTip(path);
        entry->setData(path);
        connect(entry, &QAction::triggered, this, [this, path] { m_desktop.OpenUrl(QUrl::fromLocalFile(path)); });
    }
    Versions1->menuAction()->setEnabled(!Versions1->isEmpty());
}

void ItemMenu::fillGroups() {
    // This list is a copy, so removing actions from the submenu does not disturb the loop.
    const QList<QAction*> entries = SetGroupName1->actions();
    for (qsizetype i = 3; i < entries.size(); ++i) {
        SetGroupName1->removeAction(entries[i]);
        // removeAction only detaches the entry, so it must be deleted separately. Deferring that
        // to the event loop keeps an action alive while its signal may still be in progress.
        entries[i]->deleteLater();
    }
    for (const QString& name : m_grid.groupList().names()) {
        QAction* entry = SetGroupName1->addAction(SmallImageIcon(6), name);
        entry->setToolTip(name);
        connect(entry, &QAction::triggered, this, [this, name] { m_commands.AssignGroup(name, false); });
    }
}
