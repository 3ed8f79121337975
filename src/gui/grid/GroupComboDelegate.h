#pragma once

#include "grid/GridCellDelegate.h"

class GroupList;

// The editor of the Group column: an editable combo box that offers the known group names, most
// recently used first, takes at most 50 characters and posts a name picked from its list at once.
// A name typed into it is posted when the edit ends. Either way committed() follows.
class GroupComboDelegate : public GridCellDelegate {
    Q_OBJECT
public:
    GroupComboDelegate(const GroupList& groups, QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

signals:
    // A group name was posted to a row (possibly empty).
    void committed(const QString& name) const;

private:
    const GroupList& m_groups;
};
