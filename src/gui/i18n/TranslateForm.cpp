#include "i18n/TranslateForm.h"

#include "i18n/Translator.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSet>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QTreeWidget>
#include <QWidget>

namespace {
constexpr const char* KeepProperty = "brimoraKeepUntranslated";

using Lookup = std::function<QString(const QString&)>;

// One walk over a window: each widget and action is translated once, however many ways lead to it (an
// action in a menu and a tool bar, a submenu reached as a child and through its parent's action).
class Walk {
public:
    explicit Walk(Lookup lookup) : m_lookup(std::move(lookup)) {}

    void widget(QWidget& w);

private:
    bool first(const QObject* object) {
        if (m_done.contains(object)) return false;
        m_done.insert(object);
        return true;
    }
    // Sets a text through the lookup when it is not empty.
    template <typename Get, typename Set> void text(Get get, Set set) {
        const QString text = get();
        if (text.isEmpty()) return;
        const QString translated = m_lookup(text);
        if (translated != text) set(translated);
    }
    void action(QAction& a);
    void menu(QMenu& m);
    void kind(QWidget& w);

    Lookup m_lookup;
    QSet<const QObject*> m_done;
};

void Walk::action(QAction& a) {
    if (a.isSeparator() || !first(&a)) return;
    // A submenu's action shows the submenu's title.
    if (QMenu* sub = a.menu()) {
        widget(*sub);
        return;
    }
    // An action without a tool tip of its own shows its text as the tip: translate only a tip of its own.
    const bool ownToolTip = a.toolTip() != QString(a.text()).remove(QLatin1Char('&'));
    text([&] { return a.text(); }, [&](const QString& t) { a.setText(t); });
    if (ownToolTip) text([&] { return a.toolTip(); }, [&](const QString& t) { a.setToolTip(t); });
    text([&] { return a.statusTip(); }, [&](const QString& t) { a.setStatusTip(t); });
}

void Walk::menu(QMenu& m) {
    text([&] { return m.title(); }, [&](const QString& t) { m.setTitle(t); });
    first(m.menuAction()); // its text is the title
}

void Walk::kind(QWidget& w) {
    if (auto* button = qobject_cast<QAbstractButton*>(&w)) {
        text([&] { return button->text(); }, [&](const QString& t) { button->setText(t); });
    } else if (auto* label = qobject_cast<QLabel*>(&w)) {
        text([&] { return label->text(); }, [&](const QString& t) { label->setText(t); });
    } else if (auto* edit = qobject_cast<QLineEdit*>(&w)) {
        text([&] { return edit->placeholderText(); }, [&](const QString& t) { edit->setPlaceholderText(t); });
    } else if (auto* rich = qobject_cast<QTextEdit*>(&w)) {
        text([&] { return rich->placeholderText(); }, [&](const QString& t) { rich->setPlaceholderText(t); });
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(&w)) {
        text([&] { return plain->placeholderText(); }, [&](const QString& t) { plain->setPlaceholderText(t); });
    } else if (auto* combo = qobject_cast<QComboBox*>(&w)) {
        // An editable box's text is the user's; its list entries are ours.
        for (int i = 0; i < combo->count(); ++i)
            text([&] { return combo->itemText(i); }, [&](const QString& t) { combo->setItemText(i, t); });
    } else if (auto* tabs = qobject_cast<QTabWidget*>(&w)) {
        for (int i = 0; i < tabs->count(); ++i) {
            text([&] { return tabs->tabText(i); }, [&](const QString& t) { tabs->setTabText(i, t); });
            text([&] { return tabs->tabToolTip(i); }, [&](const QString& t) { tabs->setTabToolTip(i, t); });
        }
    } else if (auto* group = qobject_cast<QGroupBox*>(&w)) {
        text([&] { return group->title(); }, [&](const QString& t) { group->setTitle(t); });
    } else if (auto* tree = qobject_cast<QTreeWidget*>(&w)) {
        QTreeWidgetItem* header = tree->headerItem();
        for (int i = 0; header && i < header->columnCount(); ++i)
            text([&] { return header->text(i); }, [&](const QString& t) { header->setText(i, t); });
    } else if (auto* table = qobject_cast<QTableWidget*>(&w)) {
        for (int i = 0; i < table->columnCount(); ++i) {
            QTableWidgetItem* header = table->horizontalHeaderItem(i);
            if (header) text([&] { return header->text(); }, [&](const QString& t) { header->setText(t); });
        }
    } else if (auto* m = qobject_cast<QMenu*>(&w)) {
        menu(*m);
    }
}

void Walk::widget(QWidget& w) {
    if (!first(&w)) return;
    text([&] { return w.toolTip(); }, [&](const QString& t) { w.setToolTip(t); });
    text([&] { return w.statusTip(); }, [&](const QString& t) { w.setStatusTip(t); });
    text([&] { return w.accessibleName(); }, [&](const QString& t) { w.setAccessibleName(t); });
    text([&] { return w.accessibleDescription(); }, [&](const QString& t) { w.setAccessibleDescription(t); });
    kind(w);
    for (QAction* a : w.actions())
        action(*a);
}

bool Kept(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (w->property(KeepProperty).toBool()) return true;
        if (w->isWindow()) break;
    }
    return false;
}
} // namespace

void KeepUntranslated(QWidget& widget) {
    widget.setProperty(KeepProperty, true);
}

void TranslateForm(QWidget& window, const std::function<QString(const QString&)>& lookup) {
    Walk walk(lookup ? lookup : Lookup([](const QString& text) { return TranslateText(text); }));
    const QString title = window.windowTitle();
    if (!title.isEmpty()) window.setWindowTitle((lookup ? lookup : Lookup(TranslateText))(title));
    walk.widget(window);
    for (QWidget* child : window.findChildren<QWidget*>()) {
        if (!Kept(child)) walk.widget(*child);
    }
}
