/*
 * Passes the capture calls on to the repository, the image items or an installed file handler, and
 * turns their outcomes into what a capture store reports. Adding text or a picture throws on an
 * error, so a false from AddItem means refused, not failed. SaveHeld is the exception: it hands
 * the error back as text, empty on success.
 */
#include "capture/RepositoryCaptureStore.h"

#include "repository/Repository.h"

#include <stdexcept>

RepositoryCaptureStore::RepositoryCaptureStore(Repository& repository, const IniObject& settings)
    : m_repository(repository), m_images(repository, settings) {}

bool RepositoryCaptureStore::ContentExists(const QString& content) {
    return m_repository.ContentExists(content);
}

bool RepositoryCaptureStore::AddItem(const QString& content, qint32 kind, const QString& caption) {
    const Repository::AddResult result = m_repository.AddItem(content, kind, caption);
    if (!result.error.isEmpty()) throw std::runtime_error(result.error.toStdString());
    // Id 0 without an error is the repository declining the item.
    return result.id != 0;
}

void RepositoryCaptureStore::AddImageItem(const QImage& picture) {
    QString error;
    if (!m_images.AddImageItem(picture, &error)) throw std::runtime_error(error.toStdString());
}

bool RepositoryCaptureStore::AddFileItem(const QString& path, bool copyFromWithin) {
    return m_fileItemHandler ? m_fileItemHandler(path, copyFromWithin) : false;
}

std::optional<CaptureStore::TouchedItem> RepositoryCaptureStore::TouchCurrentItem() {
    const auto item = m_repository.table().findById(m_repository.currentId());
    if (!item) return std::nullopt;
    // Read before the touch, so the result describes the item as it was found.
    TouchedItem touched{item->Caption, item->ContentType};
    m_repository.TouchCurrentItem(false);
    return touched;
}

void RepositoryCaptureStore::HoldSaves() {
    m_repository.HoldSaves();
}

QString RepositoryCaptureStore::SaveHeld() {
    QString error;
    return m_repository.SaveHeld(&error) ? QString() : error;
}
