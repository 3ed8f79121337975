#include "i18n/TranslateForm.h"

#include "i18n/Translator.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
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
// Set on each window TranslateForm translated, which translates again when the language changes.
constexpr const char* TranslatedProperty = "brimoraTranslated";
// Prefix of the dynamic properties that keep a translated text's English original and the text shown.
constexpr const char* OriginalProperty = "brimoraEnglish:";

using Lookup = std::function<QString(const QString&)>;

// One walk over a window: each widget and action is translated once, however many ways lead to it (an
// action in a menu and a tool bar, a submenu reached as a child and through its parent's action).
class Walk {
public:
    explicit Walk(Lookup lookup) : m_lookup(std::move(lookup)) {}

    void widget(QWidget& w);
    void title(QWidget& window) {
        text(
            window, "windowTitle", [&] { return window.windowTitle(); },
            [&](const QString& t) { window.setWindowTitle(t); });
    }

private:
    bool first(const QObject* object) {
        if (m_done.contains(object)) return false;
        m_done.insert(object);
        return true;
    }
    // Sets a text through the lookup when it is not empty. The English original is kept on owner under name
    // (with the text shown for it) so that the text translates again into another language, or back to
    // English; a text the program has set since is taken as the new original.
    template <typename Get, typename Set> void text(QObject& owner, const QByteArray& name, Get get, Set set) {
        const QString current = get();
        if (current.isEmpty()) return;
        const QByteArray property = OriginalProperty + name;
        const QStringList kept = owner.property(property.constData()).toStringList();
        const QString original = kept.size() == 2 && kept.at(1) == current ? kept.at(0) : current;
        const QString translated = m_lookup(original);
        if (translated != current) set(translated);
        owner.setProperty(property.constData(),
                          translated == original ? QVariant() : QVariant(QStringList{original, translated}));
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
    text(
        a, "text", [&] { return a.text(); }, [&](const QString& t) { a.setText(t); });
    if (ownToolTip)
        text(
            a, "toolTip", [&] { return a.toolTip(); }, [&](const QString& t) { a.setToolTip(t); });
    text(
        a, "statusTip", [&] { return a.statusTip(); }, [&](const QString& t) { a.setStatusTip(t); });
}

void Walk::menu(QMenu& m) {
    text(
        m, "title", [&] { return m.title(); }, [&](const QString& t) { m.setTitle(t); });
    first(m.menuAction()); // its text is the title
}

void Walk::kind(QWidget& w) {
    if (auto* button = qobject_cast<QAbstractButton*>(&w)) {
        text(
            w, "text", [&] { return button->text(); }, [&](const QString& t) { button->setText(t); });
    } else if (auto* label = qobject_cast<QLabel*>(&w)) {
        text(
            w, "text", [&] { return label->text(); }, [&](const QString& t) { label->setText(t); });
    } else if (auto* edit = qobject_cast<QLineEdit*>(&w)) {
        text(
            w, "placeholder", [&] { return edit->placeholderText(); },
            [&](const QString& t) { edit->setPlaceholderText(t); });
    } else if (auto* rich = qobject_cast<QTextEdit*>(&w)) {
        text(
            w, "placeholder", [&] { return rich->placeholderText(); },
            [&](const QString& t) { rich->setPlaceholderText(t); });
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(&w)) {
        text(
            w, "placeholder", [&] { return plain->placeholderText(); },
            [&](const QString& t) { plain->setPlaceholderText(t); });
    } else if (auto* combo = qobject_cast<QComboBox*>(&w)) {
        // An editable box's text is the user's; its list entries are ours.
        for (int i = 0; i < combo->count(); ++i)
            text(
                w, "item" + QByteArray::number(i), [&] { return combo->itemText(i); },
                [&](const QString& t) { combo->setItemText(i, t); });
    } else if (auto* tabs = qobject_cast<QTabWidget*>(&w)) {
        for (int i = 0; i < tabs->count(); ++i) {
            text(
                w, "tab" + QByteArray::number(i), [&] { return tabs->tabText(i); },
                [&](const QString& t) { tabs->setTabText(i, t); });
            text(
                w, "tabTip" + QByteArray::number(i), [&] { return tabs->tabToolTip(i); },
                [&](const QString& t) { tabs->setTabToolTip(i, t); });
        }
    } else if (auto* group = qobject_cast<QGroupBox*>(&w)) {
        text(
            w, "title", [&] { return group->title(); }, [&](const QString& t) { group->setTitle(t); });
    } else if (auto* tree = qobject_cast<QTreeWidget*>(&w)) {
        QTreeWidgetItem* header = tree->headerItem();
        for (int i = 0; header && i < header->columnCount(); ++i)
            text(
                w, "header" + QByteArray::number(i), [&] { return header->text(i); },
                [&](const QString& t) { header->setText(i, t); });
    } else if (auto* table = qobject_cast<QTableWidget*>(&w)) {
        for (int i = 0; i < table->columnCount(); ++i) {
            QTableWidgetItem* header = table->horizontalHeaderItem(i);
            if (header)
                text(
                    w, "header" + QByteArray::number(i), [&] { return header->text(); },
                    [&](const QString& t) { header->setText(t); });
        }
    } else if (auto* m = qobject_cast<QMenu*>(&w)) {
        menu(*m);
    }
}

void Walk::widget(QWidget& w) {
    if (!first(&w)) return;
    text(
        w, "toolTip", [&] { return w.toolTip(); }, [&](const QString& t) { w.setToolTip(t); });
    text(
        w, "statusTip", [&] { return w.statusTip(); }, [&](const QString& t) { w.setStatusTip(t); });
    text(
        w, "accessibleName", [&] { return w.accessibleName(); }, [&](const QString& t) { w.setAccessibleName(t); });
    text(
        w, "accessibleDescription", [&] { return w.accessibleDescription(); },
        [&](const QString& t) { w.setAccessibleDescription(t); });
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
    window.setProperty(TranslatedProperty, true);
    walk.title(window);
    walk.widget(window);
    for (QWidget* child : window.findChildren<QWidget*>()) {
        if (!Kept(child)) walk.widget(*child);
    }
}

void TranslateOpenWindows() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->property(TranslatedProperty).toBool()) TranslateForm(*window);
    }
}
