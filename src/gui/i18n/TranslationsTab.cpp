#include "i18n/TranslationsTab.h"

#include "i18n/TranslationDownloads.h"
#include "i18n/Translator.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
template <typename W> W* Named(W* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}
} // namespace

TranslationsTab::TranslationsTab(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("tsTranslations"));
    lbTranslations = Named(new QListWidget(this), "lbTranslations");
    lbTranslations->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lbTranslations->setAccessibleName(UiText("Languages on the server"));
    btnGetList = Named(new QPushButton(UiText("Get List"), this), "btnGetList");
    btnDownload = Named(new QPushButton(UiText("Download"), this), "btnDownload");
    btnCancelTranslations = Named(new QPushButton(UiText("Cancel"), this), "btnCancelTranslations");
    btnCancelTranslations->setVisible(false);
    lblDownloaded = Named(new QLabel(UiText("Selected languages were downloaded"), this), "lblDownloaded");
    lblDownloaded->setVisible(false);
    lblTranslationStatus = Named(new QLabel(this), "lblTranslationStatus");
    lblTranslationStatus->setWordWrap(true);
    lblTranslationStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);
    showMessage = [this](const QString& text) { QMessageBox::information(this, QStringLiteral("Brimora"), text); };

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(btnGetList);
    buttons->addWidget(btnDownload);
    buttons->addWidget(btnCancelTranslations);
    buttons->addStretch();
    auto* row = new QHBoxLayout;
    row->addWidget(lbTranslations, 1);
    row->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row, 1);
    layout->addWidget(lblTranslationStatus);
    layout->addWidget(lblDownloaded);

    connect(btnGetList, &QPushButton::clicked, this, &TranslationsTab::btnGetListClick);
    connect(btnDownload, &QPushButton::clicked, this, &TranslationsTab::btnDownloadClick);
    connect(btnCancelTranslations, &QPushButton::clicked, this, [this] {
        if (m_downloads) m_downloads->cancel();
    });
    setDownloads(nullptr);
}

TranslationsTab::~TranslationsTab() {
    // A request of the closing dialog ends with it; the files written so far stay.
    if (m_downloads && m_downloads->busy()) {
        m_downloads->cancel();
        QApplication::restoreOverrideCursor();
    }
}

void TranslationsTab::setDownloads(TranslationDownloads* downloads) {
    if (m_downloads) m_downloads->disconnect(this);
    m_downloads = downloads;
    const QString tip = downloads ? QString()
                                  : Tr("Translations are downloaded from the product server, and none is configured "
                                       "(ProductServerUrl in brimora.conf).");
    for (QWidget* control : {static_cast<QWidget*>(lbTranslations), static_cast<QWidget*>(btnGetList)}) {
        control->setEnabled(downloads != nullptr);
        control->setToolTip(tip);
    }
    btnDownload->setEnabled(false); // once a list was asked for
    btnDownload->setToolTip(tip);
    if (!downloads) return;
    connect(downloads, &TranslationDownloads::listFetched, this, &TranslationsTab::listFetched);
    connect(downloads, &TranslationDownloads::downloadFinished, this, &TranslationsTab::downloadFinished);
    connect(downloads, &TranslationDownloads::downloading, this,
            [this](int, const QString& name) { lblTranslationStatus->setText(Tr("Downloading %1...").arg(name)); });
}

void TranslationsTab::setBusy(bool busy, const QString& status) {
    btnGetList->setEnabled(!busy);
    btnDownload->setEnabled(!busy);
    btnCancelTranslations->setVisible(busy);
    lblTranslationStatus->setText(status);
    if (busy)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    else
        QApplication::restoreOverrideCursor();
}

void TranslationsTab::btnGetListClick() {
    if (!m_downloads || m_downloads->busy()) return;
    if (!m_downloads->IsConnected()) {
        showMessage(Tr("You are not connected to the internet"));
        return;
    }
    if (m_downloads->getList()) setBusy(true, Tr("Getting the list of languages..."));
}

void TranslationsTab::listFetched(const TranslationServer::ListResult& result) {
    // A failed request leaves the list as it was; Download is offered either way.
    if (result.ok) {
        lbTranslations->clear();
        lbTranslations->addItems(result.names);
    }
    setBusy(false, result.ok          ? QString()
                   : result.cancelled ? Tr("The list was not fetched: cancelled.")
                                      : Tr("The list of languages could not be fetched: %1").arg(result.error));
}

void TranslationsTab::btnDownloadClick() {
    if (!m_downloads || m_downloads->busy()) return;
    QStringList names;
    for (int i = 0; i < lbTranslations->count(); ++i) // top to bottom, whatever order they were selected in
        if (lbTranslations->item(i)->isSelected()) names << lbTranslations->item(i)->text();
    if (names.isEmpty()) return;
    lblDownloaded->setVisible(false);
    if (m_downloads->download(names)) setBusy(true, Tr("Downloading %1...").arg(names.first()));
}

void TranslationsTab::downloadFinished(const TranslationServer::DownloadResult& result) {
    QString status;
    if (result.cancelled)
        status = Tr("Downloading was cancelled.");
    else if (!result.complete())
        status = result.error;
    if (!result.written.isEmpty() && !result.complete())
        status += u' ' + Tr("Downloaded: %1.").arg(result.written.join(QStringLiteral(", ")));
    setBusy(false, status);
    lblDownloaded->setVisible(result.complete());
}
