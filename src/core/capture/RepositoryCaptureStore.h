#pragma once

#include "capture/CaptureStore.h"
#include "repository/ImageItems.h"

class IniObject;
class Repository;

// The clipboard dispatcher's way into the repository: a failure reported by the repository becomes an
// exception, so the dispatcher tries the change again.
class RepositoryCaptureStore : public CaptureStore {
public:
    RepositoryCaptureStore(Repository& repository, const IniObject& settings);

    bool ContentExists(const QString& content) override;
    void AddItem(const QString& content, qint32 kind, const QString& caption) override;
    void AddImageItem(const QImage& picture) override;
    // Copied files and folders are not stored yet (their copies in the working folder come later);
    // the change counts as refused.
    bool AddFileItem(const QString& path) override;
    std::optional<TouchedItem> TouchCurrentItem() override;

    ImageItems& images() { return m_images; }

private:
    Repository& m_repository;
    ImageItems m_images;
};
