#include "grid/GroupComboDelegate.h"

#include "browse/GroupList.h"
#include "browse/GroupName.h"
#include "repository/ItemRecord.h"

#include <QComboBox>
#include <QLineEdit>

GroupComboDelegate::GroupComboDelegate(const GroupList& groups, QObject* parent)
    : GridCellDelegate(parent), m_groups(groups) {}

QWidget* GroupComboDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QStringLiteral("GroupEditor"));
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert); // the list is the group list, kept by the grid
    combo->setMaxVisibleItems(15);
    combo->lineEdit()->setMaxLength(ItemFields()[FieldGroup].size);
    combo->addItems(m_groups.names());
    auto* self = const_cast<GroupComboDelegate*>(this);
    // A name picked from the list is posted at once.
    connect(combo, &QComboBox::activated, self, [self, combo] {
        emit self->commitData(combo);
        emit self->closeEditor(combo, QAbstractItemDelegate::SubmitModelCache);
    });
    return combo;
}

void GroupComboDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* combo = static_cast<QComboBox*>(editor);
    const QSignalBlocker blocker(combo);
    combo->setCurrentIndex(-1);
    combo->setEditText(index.data(Qt::EditRole).toString());
    combo->lineEdit()->selectAll();
}

void GroupComboDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    // One line of at most 50 characters, however it was typed or pasted.
    const QString name = CleanGroupName(static_cast<QComboBox*>(editor)->currentText());
    if (name == index.data(Qt::EditRole).toString()) return; // nothing changed, nothing to post
    if (model->setData(index, name, Qt::EditRole)) emit committed(name);
}

void GroupComboDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                              const QModelIndex&) const {
    editor->setGeometry(option.rect);
}
