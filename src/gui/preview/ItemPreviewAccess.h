#pragma once

#include <QtGlobal>

class QString;
class QTextEdit;

// What the item commands need of the preview: rebuilding it for the focused item, emptying it, and its text
// viewer (mClipboardItemContent), which in-place editing and typing a new text use.
class ItemPreviewAccess {
public:
    virtual ~ItemPreviewAccess() = default;
    virtual void ShowFocusedItem() = 0;
    virtual void ClearPreview() = 0;
    // The rich-text viewer; never null.
    virtual QTextEdit* textViewer() = 0;
    // The text viewer's content as RTF (the rich-text source of an edited rich-text item).
    virtual QString textViewerRtf() = 0;
    // Shows the text viewer in place of the other viewers.
    virtual void showTextViewer() = 0;
    // The item the viewers show; 0 when none (a rebuild for another item may come while one is edited).
    virtual qint32 shownItemId() = 0;
    // Keeps the viewers as they are (no rebuild, no clearing) while the user edits or types in them; the item
    // focused when the hold starts is the one shown. A rebuild still running stops, and nothing it would still
    // add reaches the viewers. When the hold ends, the focused item is shown again as stored.
    virtual void holdViewers(bool held) = 0;
};
