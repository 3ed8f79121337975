#pragma once

#include <QImage>
#include <QString>
#include <optional>

// What the clipboard dispatcher asks of the repository. Every call may throw a std::exception when a
// file, archive or the item table cannot be read or written; the dispatcher then tries the change again.
class CaptureStore {
public:
    struct TouchedItem {
        QString caption;
        qint32 contentType = 0;
    };

    virtual ~CaptureStore() = default;

    // Whether an item holds exactly this content; when one does, it becomes the current item.
    virtual bool ContentExists(const QString& content) = 0;
    // Stores a new item, which becomes the current item; false when nothing was stored (a blank content, or
    // an HTML block without readable text).
    virtual bool AddItem(const QString& content, qint32 kind, const QString& caption = {}) = 0;
    // Stores a picture, or makes the stored item of the same picture current.
    virtual void AddImageItem(const QImage& picture) = 0;
    // Stores a copied file or folder; false when a setting, limit or exclusion refused it.
    virtual bool AddFileItem(const QString& path, bool copyFromWithin) = 0;
    // Marks the current item as used; nothing when the table is empty.
    virtual std::optional<TouchedItem> TouchCurrentItem() = 0;
    // What the calls after HoldSaves change waits, and SaveHeld writes it at once; SaveHeld gives the
    // reason when the disk refused it (the changes then wait for the next save) and nothing otherwise.
    virtual void HoldSaves() {}
    virtual QString SaveHeld() { return {}; }
};
