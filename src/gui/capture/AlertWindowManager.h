#pragma once

#include <QObject>
#include <QPointer>

class AlertWindow;
class QWidget;

// The main window's alert manager (awProcessing): shows small notices captioned "Brimora", each until it
// is closed, or for a display time when one is given. Notices stack upwards from the bottom right.
class AlertWindowManager : public QObject {
    Q_OBJECT
public:
    explicit AlertWindowManager(QObject* parent = nullptr);
    ~AlertWindowManager() override;

    AlertWindow* show(const QString& caption, const QString& text, int displayMs = 0);
    void close(AlertWindow* alert);
    int visibleCount() const;

private:
    void place(AlertWindow* alert);
    QList<QPointer<AlertWindow>> m_alerts;
};
