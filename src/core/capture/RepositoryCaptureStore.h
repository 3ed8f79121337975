#pragma once

#include "capture/CaptureStore.h"
#include "repository/ImageItems.h"

#include <functional>

class IniObject;
class Repository;

// The clipboard dispatcher's way into the repository: a failure reported by the repository becomes an
// exception, so the dispatcher tries the change again.
class RepositoryCaptureStore : public CaptureStore {
public:
    RepositoryCaptureStore(Repository& repository, const IniObject& settings);

    bool ContentExists(const QString& content) override;
    bool AddItem(const QString& content, qint32 kind, const QString& caption) override;
    void AddImageItem(const QImage& picture) override;
    // Copied files and folders go to the handler (the window's file copy job); without one the change
    // counts as refused.
    bool AddFileItem(const QString& path, bool copyFromWithin) override;
    using FileItemHandler = std::function<bool(const QString& path, bool copyFromWithin)>;
    void setFileItemHandler(FileItemHandler handler) { m_fileItemHandler = std::move(handler); }
    std::optional<TouchedItem> TouchCurrentItem() override;
    void HoldSaves() override;
    QString SaveHeld() override;

    ImageItems& images() { return m_images; }

private:
    Repository& m_repository;
    ImageItems m_images;
    FileItemHandler m_fileItemHandler;
};
