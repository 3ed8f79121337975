#pragma once

#include <QFrame>
#include <QPixmap>

// The "Last copied:" box of the tool bar: the icon and caption of the item the last clipboard change
// stored or used, on one line, the whole caption in its tooltip. A new entry repaints the box alone, in the
// same paint as the grid's new row (a list view would lay itself out again on a timer and paint apart).
class LastCopiedBox : public QFrame {
    Q_OBJECT
public:
    explicit LastCopiedBox(QWidget* parent = nullptr);

    void setEntry(const QString& caption, const QPixmap& icon);
    void clear();
    bool isEmpty() const { return m_caption.isEmpty() && m_icon.isNull(); }

    static constexpr int IconSize = 24;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_caption;
    QPixmap m_icon;
};
