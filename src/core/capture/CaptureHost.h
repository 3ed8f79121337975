#pragma once

#include <QString>

// What the clipboard dispatcher asks of the main window: its "Active" box and the visible effects of a
// change. The window implements it; tests record the calls.
class CaptureHost {
public:
    virtual ~CaptureHost() = default;

    virtual bool ActiveBoxChecked() const = 0;
    // Plays the notification sound file; nothing when it is missing.
    virtual void PlaySoundFile(const QString& path) = 0;
    // The alert and busy cursor around storing a copied file list.
    virtual void BeginFileCopy() = 0;
    virtual void EndFileCopy() = 0;
    // The change could not be stored after every attempt: message box, then a short alert. keptInList: what
    // was copied is in the list, only writing it to disk failed (it is written with the next save that works).
    virtual void ShowStoreFailure(const QString& errorText, bool keptInList) = 0;
    virtual void UpdateEmptyLabel() = 0;
    // The "Last copied:" box.
    virtual void ShowLastCopied(const QString& caption, qint32 contentType) = 0;
    virtual void ClearLastCopied() = 0;
    // The quick lists may have changed: the hot-key menu is rebuilt when next opened, the sidebar now.
    virtual void UpdateHKMenu() = 0;
    virtual void RefreshQuickLists() = 0;
};
