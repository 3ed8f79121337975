#include "shared/AccessibleNames.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTextDocumentFragment>
#include <QWidget>

namespace {
// Marks a name this class gave, which it may replace when the hint changes (a name set by hand it never does).
constexpr const char* DerivedProperty = "brimoraDerivedAccessibleName";

// The caption the accessibility interface shows as the name by itself.
bool HasCaption(const QWidget& widget) {
    if (auto* button = qobject_cast<const QAbstractButton*>(&widget))
        return !QString(button->text()).remove(QLatin1Char('&')).trimmed().isEmpty();
    if (auto* label = qobject_cast<const QLabel*>(&widget)) return !label->text().trimmed().isEmpty();
    return false;
}

// Text the widget shows in place of a caption: an empty field's placeholder.
QString Placeholder(const QWidget& widget) {
    if (auto* edit = qobject_cast<const QLineEdit*>(&widget)) return edit->placeholderText();
    if (auto* combo = qobject_cast<const QComboBox*>(&widget)) return combo->placeholderText();
    return QString();
}
} // namespace

QString AccessibleNames::nameFromHint(const QString& hint) {
    QString text = Qt::mightBeRichText(hint) ? QTextDocumentFragment::fromHtml(hint).toPlainText() : hint;
    text = text.section(QLatin1Char('\n'), 0, 0).trimmed();
    const qsizetype end = text.indexOf(QLatin1String(". "));
    if (end > 0) text.truncate(end);
    if (text.endsWith(QLatin1Char('.')) && !text.endsWith(QLatin1String(".."))) text.chop(1);
    return text.trimmed();
}

// The description needs nothing: without one of its own, the accessibility interface gives the whole hint.
void AccessibleNames::name(QWidget& widget) {
    const bool derived = widget.property(DerivedProperty).toBool();
    if (!derived && !widget.accessibleName().isEmpty()) return;
    QString name;
    if (!HasCaption(widget)) {
        name = nameFromHint(widget.toolTip());
        if (name.isEmpty()) name = Placeholder(widget).trimmed();
    }
    if (name.isEmpty() && !derived) return;
    widget.setAccessibleName(name);
    widget.setProperty(DerivedProperty, !name.isEmpty());
}

bool AccessibleNames::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if ((type == QEvent::Polish || type == QEvent::ToolTipChange) && watched->isWidgetType())
        name(*static_cast<QWidget*>(watched));
    return QObject::eventFilter(watched, event);
}
