#pragma once

#include "i18n/Translator.h"
#include "repository/FileItems.h"

#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <atomic>
#include <deque>
#include <functional>

class AlertWindow;
class AlertWindowManager;
class QWidget;

// Stores copied, dropped and changed files as file items, one request at a time in arrival order.
// Measuring, copying and zipping run on a worker thread while the window stays responsive; the item table
// is read and changed on this thread only (FileItems::Decide and Finish). A request of several paths
// stops at the first failure; the paths stored before it stay stored.
class FileCopyJob : public QObject {
    Q_OBJECT
public:
    struct Result {
        bool lastStored = false; // AddFileItem returned true for the last path
        QString error;           // why a path could not be stored; the request stopped there
    };
    using Done = std::function<void(const Result&)>;
    // Answers the size warning, asynchronously.
    using SizeQuestion = std::function<void(const QString& question, std::function<void(SizeAnswer)> answer)>;

    enum class Alert {
        Always,   // the progress alert shows from the start (a copied file list)
        WhenSlow, // only when the work lasts more than a moment (drops, changed files)
    };

    // window parents the size warning.
    FileCopyJob(FileItems& files, AlertWindowManager& alerts, QWidget* window);
    ~FileCopyJob() override;

    // The question shown for a file or folder above the warning size; by default a message box.
    void setSizeQuestion(SizeQuestion question) { m_sizeQuestion = std::move(question); }
    // Restores and raises the main window before the size warning is asked.
    void setBringToFront(std::function<void()> bringToFront) { m_bringToFront = std::move(bringToFront); }

    // Queues the paths; done runs on this thread once the last path is handled or one failed.
    void AddFileItems(const QStringList& paths, bool copyFromWithin, Alert alert, Done done);
    // Queues one path and waits for its result while events keep running, for a caller that needs the
    // answer before it goes on. The result is an error when the wait was ended by the program quitting.
    AddFileResult AddFileItemAndWait(const QString& path, bool copyFromWithin);

    // A request is running or waiting.
    bool busy() const { return m_running || !m_queue.empty(); }
    // A request is being worked on now.
    bool running() const { return m_running; }
    // While held (the item storage is being converted), new requests wait; the one at work goes on.
    void setHeld(bool held);
    // Stops the work in progress at its next block and drops the queued requests (closing).
    void cancelAll();

    static QString WaitText() {
        return Tr("Wait while copying file/folder (According to your settings)") + QStringLiteral("...");
    }

signals:
    // Every queued request has been handled.
    void idle();

private:
    struct Request {
        QStringList paths;
        bool copyFromWithin = false;
        Alert alert = Alert::WhenSlow;
        Done done;
        int index = 0;
        bool lastStored = false;
    };

    void pump();
    void nextPath();
    void measured(const FileItemSource& source);
    void proceed(const FileItemPlan& plan);
    void performed(const FileItemPlan& plan, const FileItemWork& work);
    void pathDone(bool handled, const QString& error);
    void finish(const QString& error);
    void askSize(const QString& question, std::function<void(SizeAnswer)> answer);
    void showAlert();
    void updateAlert();
    void closeAlert();

    FileItems& m_files;
    AlertWindowManager& m_alerts;
    QPointer<QWidget> m_window;
    SizeQuestion m_sizeQuestion;
    std::function<void()> m_bringToFront;

    std::deque<Request> m_queue;
    bool m_running = false;
    bool m_held = false;
    quint64 m_generation = 0; // results of cancelled work are dropped

    QThreadPool m_pool; // one worker: the work of one path at a time
    std::atomic<bool> m_cancel{false};
    std::atomic<qint64> m_doneBytes{0};
    std::atomic<qint64> m_totalBytes{0};
    QString m_currentName;
    QTimer m_slowTimer;
    QTimer m_progressTimer;
    QPointer<AlertWindow> m_alert;
};
