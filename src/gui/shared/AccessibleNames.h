#pragma once

#include <QObject>
#include <QString>

class QWidget;

// Gives every widget that has no accessible name of its own one from its hint (tool tip), so that screen
// readers and the accessibility interface see what an icon-only control does. The first sentence of the hint
// is the name; a hint that says more is the description as well. Buttons and labels with a caption keep
// their caption as the name, and a name set by hand is never replaced.
//
// Installed once on the application: it names each widget when it is first polished (before it is shown)
// and again when its hint changes (a translation, a button whose hint follows its state).
class AccessibleNames : public QObject {
public:
    explicit AccessibleNames(QObject* parent = nullptr) : QObject(parent) {}

    // Names the widget as above; does nothing when it has a name set by hand or a caption.
    static void name(QWidget& widget);
    // The name a hint gives: its first line, up to the end of its first sentence, as plain text.
    static QString nameFromHint(const QString& hint);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
