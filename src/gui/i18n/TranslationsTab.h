#pragma once

#include "i18n/TranslationServer.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QLabel;
class QListWidget;
class QPushButton;
class TranslationDownloads;

// The settings dialog's "Translations" tab: "Get List" fills lbTranslations with the languages the product
// server offers, "Download" fetches the selected ones into the settings folder. Both run off the window's
// thread; a status line says what happens and "Cancel" stops it. Without a product server the tab's tools are
// disabled with a tip that says why.
class TranslationsTab : public QWidget {
    Q_OBJECT
public:
    explicit TranslationsTab(QWidget* parent = nullptr);
    ~TranslationsTab() override;

    // The requests behind the buttons (nullptr: no product server configured).
    void setDownloads(TranslationDownloads* downloads);
    // Message boxes, replaceable so that tests answer without a person.
    std::function<void(const QString&)> showMessage;

    void btnGetListClick();
    void btnDownloadClick();

private:
    void setBusy(bool busy, const QString& status);
    void listFetched(const TranslationServer::ListResult& result);
    void downloadFinished(const TranslationServer::DownloadResult& result);

    QPointer<TranslationDownloads> m_downloads;
    QListWidget* lbTranslations;
    QPushButton *btnGetList, *btnDownload, *btnCancelTranslations;
    QLabel *lblDownloaded, *lblTranslationStatus;
};
