#pragma once

#include "preview/ItemPreviewAccess.h"

class ItemPreview;
class ItemTable;

// The real preview as the item commands see it. A rebuild runs on a worker, so each rebuild the commands ask
// for is waited for before they read the viewers.
class ItemPreviewAdapter : public ItemPreviewAccess {
public:
    ItemPreviewAdapter(ItemPreview& preview, const ItemTable& table, int rebuildTimeoutMs = 15000);

    void ShowFocusedItem() override;
    void ClearPreview() override;
    QTextEdit* textViewer() override;
    // The edited document as RTF (the project's writer); the stored source while the document is unchanged.
    QString textViewerRtf() override;
    void showTextViewer() override;
    qint32 shownItemId() override;
    void holdViewers(bool held) override;

private:
    ItemPreview& m_preview;
    const ItemTable& m_table;
    int m_rebuildTimeoutMs;
};
