#pragma once

#include "capture/CaptureHost.h"
#include "capture/CaptureStore.h"
#include "capture/HtmlText.h"
#include "capture/TextLines.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <stdexcept>
#include <vector>

// An in-memory repository for the clipboard dispatcher: records what was stored and which item is current.
class FakeCaptureStore : public CaptureStore {
public:
    struct Item {
        QString content;
        qint32 kind = 0;
        QString caption;
        qint64 timesUsed = 0;
    };

    bool ContentExists(const QString& content) override {
        failIfAsked();
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i].content == content) {
                current = int(i);
                return true;
            }
        return false;
    }
    bool AddItem(const QString& content, qint32 kind, const QString& caption) override {
        failIfAsked();
        // As the repository does: a blank text, and an HTML block without readable text, are not stored.
        const QString shown = kind == 5           ? HtmlCaption(SplitLines(content))
                              : caption.isEmpty() ? FirstTextLine(content)
                                                  : caption;
        if (FirstTextLine(content).isEmpty() || (kind == 5 && shown.isEmpty())) return false;
        items.push_back({content, kind, shown});
        current = int(items.size()) - 1;
        return true;
    }
    void AddImageItem(const QImage& picture) override {
        failIfAsked();
        for (std::size_t i = 0; i < images.size(); ++i)
            if (images[i] == picture) {
                current = imageRows[i];
                return;
            }
        images.push_back(picture);
        const QString name = QStringLiteral("image%1.jpg").arg(images.size());
        items.push_back({name, 3, name});
        current = int(items.size()) - 1;
        imageRows.push_back(current);
    }
    bool AddFileItem(const QString& path, bool) override {
        failIfAsked();
        if (failingFilesOnce.removeOne(path)) throw std::runtime_error("The file is in use");
        filesAsked << path;
        return !refusedFiles.contains(path);
    }
    std::optional<TouchedItem> TouchCurrentItem() override {
        if (current < 0) return std::nullopt;
        ++items[std::size_t(current)].timesUsed;
        ++touches;
        return TouchedItem{items[std::size_t(current)].caption, items[std::size_t(current)].kind};
    }

    QString SaveHeld() override {
        if (savesToRefuse == 0) return {};
        --savesToRefuse;
        return QStringLiteral("No space left on device");
    }

    std::vector<Item> items;
    std::vector<QImage> images;
    std::vector<int> imageRows;
    QStringList filesAsked;
    QStringList refusedFiles;
    QStringList failingFilesOnce; // each throws the first time it is asked for
    int current = -1;
    int touches = 0;
    int failuresToRaise = 0; // the next calls that throw, as a locked file would
    int savesToRefuse = 0;   // the next held saves that the disk refuses, as a full disk would

private:
    // Called first in the lookup and the adding methods, so a raised failure leaves the stored
    // data and the current index untouched.
    void failIfAsked() {
        if (failuresToRaise > 0) {
            --failuresToRaise;
            throw std::runtime_error("The file is in use");
        }
    }
};

// Records what the dispatcher shows.
class FakeCaptureHost : public CaptureHost {
public:
    bool ActiveBoxChecked() const override { return active; }
    void PlaySoundFile(const QString& path) override { sounds << path; }
    void BeginFileCopy() override {
        ++fileCopyAlerts;
        fileCopyOpen = true;
    }
    void EndFileCopy() override { fileCopyOpen = false; }
    void ShowStoreFailure(const QString& errorText, bool keptInList) override {
        failures << errorText;
        failuresKept << keptInList;
    }
    void UpdateEmptyLabel() override {}
    void ShowLastCopied(const QString& caption, qint32) override { lastCopied = caption; }
    void ClearLastCopied() override {
        lastCopied.clear();
        ++lastCopiedCleared;
    }
    void UpdateHKMenu() override { ++hkMenuUpdates; }
    void RefreshQuickLists() override {}

    bool active = true;
    QStringList sounds;
    int fileCopyAlerts = 0;
    bool fileCopyOpen = false;
    QStringList failures;
    QList<bool> failuresKept; // per failure: whether the change was kept in the list
    QString lastCopied;
    int lastCopiedCleared = 0;
    int hkMenuUpdates = 0;
};
