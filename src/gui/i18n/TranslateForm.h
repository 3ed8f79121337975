#pragma once

#include <functional>

class QWidget;
class QString;

// TranslateForm: translates a window in place through lookup (TranslateText by default): its title, and for
// every widget and action in it the text, tool tip, status tip, placeholder, accessible name and description,
// combo box entries, tab titles, group box titles, menu titles and the captions of item-widget headers.
// Empty texts are never looked up. What the user typed or stored (the text of an edit box, a viewer's
// document, list entries) is left alone, and so is every widget marked with KeepUntranslated.
// Each translated text keeps its English original, so a window can be translated again into another
// language, or back to English; a text the program set after the last translation is taken as it is.
void TranslateForm(QWidget& window, const std::function<QString(const QString&)>& lookup = {});

// After a change of language: every open window that TranslateForm translated is translated again, into the
// language selected now.
void TranslateOpenWindows();

// Marks a widget (and what it holds) as one TranslateForm leaves as it is: the language box, whose entries
// are language names, or a box listing the user's own values.
void KeepUntranslated(QWidget& widget);
