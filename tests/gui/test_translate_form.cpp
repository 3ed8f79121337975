/*
 * Builds windows in memory, runs TranslateForm over them with a small lookup function and reads
 * the texts back from the widgets. The first test wraps each text in «» and records what was
 * asked, which shows both the texts that are reached and those left alone. The second runs
 * TranslateForm four times over one window with different lookups, which works only if the English
 * text outlives the translation that replaced it on the screen. No event loop runs in between, so
 * the texts must have changed by the time TranslateForm returns.
 */
#include "i18n/TranslateForm.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

// Every kind of text a window holds goes through the lookup; what the user typed or a kept widget holds does not,
// and an empty text is never looked up.
TEST(TranslateForm, TranslatesEveryTextOfTheWindowAndNothingOfTheUsers) {
    QWidget window;
    window.setWindowTitle("Settings");
    auto* layout = new QVBoxLayout(&window);
    auto* button = new QPushButton("Save", &window);
    button->setToolTip("Save the item");
    auto* check = new QCheckBox("Active", &window);
    auto* label = new QLabel("Group", &window);
    auto* edit = new QLineEdit(&window);
    // The same word as on the button. A translation that went by the word alone, and not by the
    // kind of widget, would change it here too.
    edit->setText("Save"); // the user's text
    edit->setPlaceholderText("Filter");
    auto* viewer = new QTextEdit(&window);
    viewer->setPlainText("Save");
    auto* combo = new QComboBox(&window);
    combo->addItems({"Today", "Save"});
    auto* languages = new QComboBox(&window);
    languages->addItems({"English", "Save"});
    // Both combo boxes hold "Save" as their second entry, so this call is what sets them apart:
    // the entries of the first are translated, those of this one stay.
    KeepUntranslated(*languages);
    auto* tabs = new QTabWidget(&window);
    tabs->addTab(new QWidget, "General");
    auto* group = new QGroupBox("Advanced", &window);
    auto* tree = new QTreeWidget(&window);
    tree->setHeaderLabels({"Caption", "Group"});
    auto* tool = new QToolButton(&window);
    // The tool button has no text of its own, so its accessible name is the only thing here to
    // translate.
    tool->setAccessibleName("Delete Selected");
    auto* menu = new QMenu("Item", &window);
    QAction* open = menu->addAction("Open");
    QMenu* sub = menu->addMenu("Set Group Name");
    sub->addAction("New Group");
    // A separator is an action without a text, one of the places where an empty text could reach
    // the lookup.
    menu->addSeparator();
    // This action belongs to the window and to no menu, so walking through the menus alone would
    // miss it.
    auto* plain = new QAction("Exit", &window);
    window.addAction(plain);
    for (QWidget* w :
         std::initializer_list<QWidget*>{button, check, label, edit, viewer, combo, languages, tabs, group, tree, tool})
        layout->addWidget(w);

    QStringList asked;
    TranslateForm(window, [&](const QString& text) {
        asked << text;
        // The marks show how often a text was translated: "Save" becomes «Save», and a second pass
        // over the result would give ««Save»».
        return QStringLiteral("«%1»").arg(text);
    });
    // In Qt a null string equals an empty one, so this finds both.
    EXPECT_FALSE(asked.contains(QString())) << "an empty text was looked up";
    EXPECT_EQ(window.windowTitle(), "«Settings»");
    EXPECT_EQ(button->text(), "«Save»");
    EXPECT_EQ(button->toolTip(), "«Save the item»");
    EXPECT_EQ(check->text(), "«Active»");
    EXPECT_EQ(label->text(), "«Group»");
    EXPECT_EQ(edit->text(), "Save");
    EXPECT_EQ(edit->placeholderText(), "«Filter»");
    EXPECT_EQ(viewer->toPlainText(), "Save");
    EXPECT_EQ(combo->itemText(0), "«Today»");
    EXPECT_EQ(languages->itemText(0), "English");
    EXPECT_EQ(languages->itemText(1), "Save");
    EXPECT_EQ(tabs->tabText(0), "«General»");
    EXPECT_EQ(group->title(), "«Advanced»");
    EXPECT_EQ(tree->headerItem()->text(1), "«Group»");
    EXPECT_EQ(tool->accessibleName(), "«Delete Selected»");
    EXPECT_EQ(menu->title(), "«Item»");
    EXPECT_EQ(open->text(), "«Open»");
    EXPECT_EQ(sub->title(), "«Set Group Name»");
    EXPECT_EQ(sub->actions().first()->text(), "«New Group»");
    EXPECT_EQ(plain->text(), "«Exit»");
}

// A translated window translates again into another language and back to English, each text from its English
// original; a text the program set after the last translation is the new original.
TEST(TranslateForm, TranslatesAgainFromTheEnglishOriginals) {
    QWidget window;
    window.setWindowTitle("Settings");
    auto* button = new QPushButton("Save", &window);
    button->setToolTip("Save the item");
    auto* combo = new QComboBox(&window);
    combo->addItems({"Today", "Never"});
    auto* tabs = new QTabWidget(&window);
    tabs->addTab(new QWidget, "General");
    auto* menu = new QMenu("Item", &window);
    QAction* open = menu->addAction("Open");
    auto* label = new QLabel("Group", &window);

    // "Never" is left out here, and "Save the item" and "Group" are left out of the Spanish table,
    // to show what happens to a text without a translation.
    const QHash<QString, QString> german{{"Settings", "Einstellungen"},
                                         {"Save", "Speichern"},
                                         {"Save the item", "Eintrag speichern"},
                                         {"Today", "Heute"},
                                         {"General", "Allgemein"},
                                         {"Item", "Eintrag"},
                                         {"Open", "\u00d6ffnen"},
                                         {"Group", "Gruppe"},
                                         {"Groups", "Gruppen"}};
    const QHash<QString, QString> spanish{{"Settings", "Configuraci\u00f3n"},
                                          {"Save", "Guardar"},
                                          {"Today", "Hoy"},
                                          {"Never", "Nunca"},
                                          {"General", "General"},
                                          {"Item", "Elemento"},
                                          {"Open", "Abrir"},
                                          {"Groups", "Grupos"}};
    // A text that is not in the table comes back unchanged. The returned function refers to the
    // table and does not copy it, so the table must live as long as the function is used.
    const auto in = [](const QHash<QString, QString>& table) {
        return [&table](const QString& text) { return table.value(text, text); };
    };
    // Reads the widgets anew at each call. The expected lists below follow this order.
    const auto shown = [&] {
        return QStringList{window.windowTitle(), button->text(),     button->toolTip(),
                           combo->itemText(0),   combo->itemText(1), tabs->tabText(0),
                           menu->title(),        open->text(),       label->text()};
    };

    TranslateForm(window, in(german));
    EXPECT_EQ(shown(), (QStringList{"Einstellungen", "Speichern", "Eintrag speichern", "Heute", "Never", "Allgemein",
                                    "Eintrag", "\u00d6ffnen", "Gruppe"}));
    // The label showed "Gruppe" until now. As "Groups" is not what the translation left there, it
    // counts as a new original, and Spanish gives "Grupos". With the old original "Group" the
    // label would read "Group", since Spanish lacks that word.
    label->setText("Groups"); // the program's own change after the translation
    // The window shows German now, and "Speichern" is no key of the Spanish table. "Guardar" can
    // only come from the remembered "Save".
    TranslateForm(window, in(spanish));
    EXPECT_EQ(shown(), (QStringList{"Configuraci\u00f3n", "Guardar", "Save the item", "Hoy", "Nunca", "General",
                                    "Elemento", "Abrir", "Grupos"}))
        << "a text the new language lacks is English again";
    TranslateForm(window, in(german));
    EXPECT_EQ(label->text(), "Gruppen");
    // A lookup that returns its argument puts the originals back, including "Groups", which
    // replaced "Group" on the way.
    TranslateForm(window, [](const QString& text) { return text; }); // English
    EXPECT_EQ(shown(), (QStringList{"Settings", "Save", "Save the item", "Today", "Never", "General", "Item", "Open",
                                    "Groups"}));
}
