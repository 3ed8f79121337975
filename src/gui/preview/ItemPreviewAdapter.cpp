/*
 * Forwards the item commands' calls to the preview and turns its asynchronous rebuild into a
 * blocking one, so that a command can read the viewers once ShowFocusedItem returns. The preview
 * and the table are held by reference and must outlive the adapter.
 */
#include "preview/ItemPreviewAdapter.h"

#include "capture/RtfDocument.h"
#include "preview/ItemPreview.h"
#include "preview/PagePrompt.h"
#include "preview/PreviewImage.h"
#include "preview/PreviewWebView.h"
#include "repository/ItemTable.h"

#include <QTextBrowser>
#include <QTextDocument>

ItemPreviewAdapter::ItemPreviewAdapter(ItemPreview& preview, const ItemTable& table, int rebuildTimeoutMs)
    : m_preview(preview), m_table(table), m_rebuildTimeoutMs(rebuildTimeoutMs) {}

void ItemPreviewAdapter::ShowFocusedItem() {
    m_preview.ShowFocusedItem();
    // The commands read the viewers (and, in zipped mode, the copy the rebuild extracts) right after this.
    m_preview.waitUntilIdle(m_rebuildTimeoutMs);
}

void ItemPreviewAdapter::ClearPreview() {
    m_preview.ClearPreview();
}

QTextEdit* ItemPreviewAdapter::textViewer() {
    return m_preview.textViewer();
}

void ItemPreviewAdapter::holdViewers(bool held) {
    m_preview.holdViewers(held);
}

qint32 ItemPreviewAdapter::shownItemId() {
    return m_preview.shownItemId();
}

QString ItemPreviewAdapter::textViewerRtf() {
    QTextDocument* document = m_preview.textViewer()->document();
    // An unmodified document yields the stored source, so text nobody edited does not pass through
    // the writer. When the shown id has no row in the table, the document itself is written out
    // instead.
    if (!document->isModified())
        if (m_table.rowOfId(m_preview.shownItemId()) >= 0) return m_table.contentOfId(m_preview.shownItemId());
    return QString::fromUtf8(RtfDocument::Write(*document));
}

void ItemPreviewAdapter::showTextViewer() {
    m_preview.imageViewer()->hide();
    m_preview.officeViewer()->hide();
    m_preview.webView()->hide();
    m_preview.pagePrompt()->hide();
    m_preview.textViewer()->show();
}
