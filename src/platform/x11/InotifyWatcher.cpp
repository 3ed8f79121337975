/*
 * Watches folder trees with inotify on a thread of its own and reports changes as signals on the
 * owner's thread. Execute starts a Session, which walks the roots, adds a watch per folder and
 * then loops over kernel events until Stop writes to an eventfd. The Session alone uses its map
 * from watch descriptor to path, and keeps it current as folders appear, move or vanish. A
 * generation number shared with the owner discards notifications of a run that has ended.
 */
#include "platform/x11/InotifyWatcher.h"

#include "capture/RepeatFolding.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// IN_CREATE is needed for new folders. A new file's create event is passed over in handle, and the
// file is reported when its writer closes it.
constexpr uint32_t WatchMask =
    IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO | IN_CREATE | IN_ONLYDIR | IN_DONT_FOLLOW | IN_EXCL_UNLINK;

QString ReadLimit(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll().trimmed()) : QString();
}

QString SystemLimit(const char* name) {
    const QString value = ReadLimit(QStringLiteral("/proc/sys/fs/inotify/") + QLatin1String(name));
    return value.isEmpty() ? QStringLiteral("?") : value;
}

// The watch limit that applies to this process: its user namespace's own, else the system's.
QString WatchLimit() {
    const QString value = ReadLimit(QStringLiteral("/proc/sys/user/max_inotify_watches"));
    return value.isEmpty() ? SystemLimit("max_user_watches") : value;
}

QString WithoutSlash(QString path) {
    // The size test keeps the root folder "/" from becoming empty.
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    return path;
}

bool IsFolder(const QByteArray& path, unsigned char type) {
    if (type == DT_DIR) return true;
    // Some file systems leave the entry type unknown, and only then is the extra lstat needed. It
    // does not follow links, so a link to a folder is left to IsLinkToFolder.
    if (type != DT_UNKNOWN) return false;
    struct stat st;
    return lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// What tells one version of a file from the next: its inode, size and modification time.
QByteArray FileStamp(const QString& path) {
    struct stat st;
    // Empty when the file is already gone.
    if (stat(QFile::encodeName(path).constData(), &st) != 0) return {};
    return QByteArray::number(qulonglong(st.st_ino)) + ' ' + QByteArray::number(qlonglong(st.st_size)) + ' ' +
           QByteArray::number(qlonglong(st.st_mtim.tv_sec)) + '.' + QByteArray::number(qlonglong(st.st_mtim.tv_nsec));
}

bool IsLinkToFolder(const QByteArray& path, unsigned char type) {
    if (type != DT_LNK && type != DT_UNKNOWN) return false;
    struct stat link, target;
    return lstat(path.constData(), &link) == 0 && S_ISLNK(link.st_mode) && stat(path.constData(), &target) == 0 &&
           S_ISDIR(target.st_mode);
}

bool IsFile(const QByteArray& path, unsigned char type) {
    if (type == DT_REG) return true;
    if (type != DT_UNKNOWN) return false;
    struct stat st;
    return lstat(path.constData(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

// One run of watching, from Execute to Stop, on the watcher's thread.
class InotifyWatcher::Session {
public:
    Session(InotifyWatcher* owner, int generation, QStringList roots, const QStringList& skipped, int stopFd)
        : m_owner(owner), m_generation(generation), m_roots(std::move(roots)), m_stopFd(stopFd) {
        // Each skipped folder by the path given and by its real path, as the watched paths are real ones.
        for (const QString& folder : skipped) {
            m_skipped.append(WithoutSlash(folder));
            // Empty for a folder that does not exist, which then adds no second entry.
            const QString real = QFileInfo(folder).canonicalFilePath();
            if (!real.isEmpty() && real != m_skipped.last()) m_skipped.append(real);
        }
    }

    void run() {
        // Must precede the walk and the event loop, as both may report changes timed by this
        // clock.
        m_clock.start();
        // Non-blocking, so a read with nothing queued returns at once and the loop can go back to
        // watching for a stop.
        m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_fd < 0) {
            const int error = errno;
            problem(QStringLiteral("Cannot watch for changed files: %1. The system limits how many programs of "
                                   "a user may watch files (fs.inotify.max_user_instances = %2).")
                        .arg(QString::fromLocal8Bit(strerror(error)), SystemLimit("max_user_instances")));
            return;
        }
        // Roots by their real paths: a home folder reached through a symbolic link is watched all the same.
        QStringList realRoots;
        // Roots that do not exist or are not folders drop out here, and the others are still
        // watched.
        for (const QString& root : m_roots) {
            const QString real = QFileInfo(root).canonicalFilePath();
            if (!real.isEmpty() && QFileInfo(real).isDir()) realRoots.append(real);
        }
        for (const QString& root : realRoots)
            addTree(root, false, true);
        const int folders = static_cast<int>(m_paths.size());
        // When the limit stopped even the first folder, addWatch has already told the user.
        if (folders == 0 && !m_limitReached)
            problem(QStringLiteral("No folder is watched for changed files: %1 cannot be read as a folder.")
                        .arg(m_roots.join(QStringLiteral(", "))));
        post([folders](InotifyWatcher* w) { emit w->watchingStarted(folders); });
        readEvents();
        close(m_fd);
    }

private:
    bool stopRequested() const {
        // Looks without waiting and without reading the eventfd, so it stays signalled and
        // readEvents sees the same stop.
        pollfd p{m_stopFd, POLLIN, 0};
        return poll(&p, 1, 0) > 0;
    }

    // Runs f on the owner's thread, unless the owner has stopped or started again since.
    template <typename F> void post(F f) {
        // Copied to locals so that the queued call does not touch the Session, which may be gone
        // by the time it runs.
        InotifyWatcher* owner = m_owner;
        const int generation = m_generation;
        QMetaObject::invokeMethod(
            owner,
            [owner, generation, f] {
                if (owner->m_generation.load() == generation) f(owner);
            },
            Qt::QueuedConnection);
    }

    void problem(const QString& message) {
        post([message](InotifyWatcher* w) { emit w->problem(message); });
    }

    bool isSkipped(const QString& folder) const {
        // The added slash limits the match to real descendants: skipping /a/b covers /a/b/c but
        // not /a/bc.
        for (const QString& s : m_skipped)
            if (folder == s || folder.startsWith(s + '/')) return true;
        return false;
    }

    // Reports a file change, folding repeats that arrive together (RepeatFolding).
    void report(int kind, const QString& path1, const QString& path2 = {}) {
        const RepeatFolding::Arrival arrival = m_folding.arrive({kind, path1, path2}, m_clock.elapsed());
        // An earlier change handed back by the folding goes out before the new one, which keeps
        // their order.
        if (arrival.reportFirst) emitTrailing(*arrival.reportFirst);
        if (arrival.report) {
            emitChange({kind, path1, path2});
            // After a rename only the new path exists, so the stamp is taken there.
            m_reportedStamp = FileStamp(path2.isEmpty() ? path1 : path2);
        }
    }

    // Reports a held-back repeat whose fold window has passed.
    void reportDue() {
        if (const auto change = m_folding.due(m_clock.elapsed())) emitTrailing(*change);
    }

    // A held-back repeat is reported when the file changed since the report before it (a later save); the
    // second event of one save (the same bytes, the same time stamp) is dropped.
    void emitTrailing(const RepeatFolding::Change& change) {
        const QByteArray stamp = FileStamp(change.path2.isEmpty() ? change.path1 : change.path2);
        if (stamp == m_reportedStamp) return;
        emitChange(change);
        m_reportedStamp = stamp;
    }

    void emitChange(const RepeatFolding::Change& change) {
        const int kind = change.kind;
        // Copies, because the lambdas below run later on the owner's thread.
        const QString path1 = change.path1, path2 = change.path2;
        if (kind == IN_CREATE)
            post([path1](InotifyWatcher* w) { emit w->itemCreated(path1); });
        else if (kind == IN_CLOSE_WRITE)
            post([path1](InotifyWatcher* w) { emit w->itemUpdated(path1); });
        else
            post([path1, path2](InotifyWatcher* w) { emit w->itemRenamed(path1, path2); });
    }

    bool addWatch(const QString& folder) {
        // False also tells addTree not to list the folder. Once the limit is hit no further watch
        // is tried in this session, which also keeps the message from repeating.
        if (m_limitReached) return false;
        // The kernel returns the existing descriptor when this folder is already watched under
        // another path.
        const int wd = inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), WatchMask);
        if (wd >= 0) {
            // The same folder again (through a symbolic link): watched once, and a link loop ends here.
            if (m_paths.contains(wd)) return false;
            m_paths.insert(wd, folder);
            return true;
        }
        if (errno == ENOSPC) {
            m_limitReached = true;
            problem(QStringLiteral("Changed files are watched in only %1 folders: the system allows no more inotify "
                                   "watches (fs.inotify.max_user_watches = %2, shared by all programs of the "
                                   "user), so changes in %3 and the folders not yet watched are missed. Raise the "
                                   "limit, for example with \"sysctl fs.inotify.max_user_watches=524288\", and "
                                   "start Brimora again.")
                        .arg(m_paths.size())
                        .arg(WatchLimit(), folder));
        }
        return false; // a folder that vanished or cannot be read is simply not watched
    }

    // Watches folder and the folders below it; with reportFiles, the files found are reported as created
    // (they were written into a new folder before its watch existed).
    void addTree(const QString& top, bool reportFiles, bool isRoot = false) {
        // A root is watched even when it is on the skipped list, though the folders below it are
        // still tested.
        if (!isRoot && isSkipped(top)) return;
        // A list of folders still to visit replaces recursion, so a deep tree cannot exhaust the
        // thread's stack.
        QList<QString> pending{top};
        while (!pending.isEmpty() && !m_limitReached) {
            // Stop waits for this thread, so a long walk has to notice it. The mask limits the
            // poll to watch counts of 0, 1024, 2048 and so on.
            if ((m_paths.size() & 1023) == 0 && stopRequested()) return;
            const QString folder = pending.takeLast();
            // The watch comes before the listing. A file made in between is then seen by one or
            // both, whereas the reverse order would leave a gap.
            if (!addWatch(folder)) continue;
            const QByteArray encoded = QFile::encodeName(folder);
            DIR* dir = opendir(encoded.constData());
            if (!dir) continue;
            while (dirent* entry = readdir(dir)) {
                const char* name = entry->d_name;
                if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
                const QByteArray child = encoded + '/' + name;
                // The dot test bars hidden folders only. A hidden file still reaches the last
                // branch and is reported.
                if (name[0] != '.' && IsFolder(child, entry->d_type)) {
                    const QString path = QFile::decodeName(child);
                    if (!isSkipped(path)) pending.append(path);
                } else if (name[0] != '.' && IsLinkToFolder(child, entry->d_type)) {
                    // Followed to the folder it names, watched under its real path (once: see addWatch).
                    const QString real = QFileInfo(QFile::decodeName(child)).canonicalFilePath();
                    // The target may lie outside the roots and is watched nonetheless.
                    if (!real.isEmpty() && !isSkipped(real)) pending.append(real);
                } else if (reportFiles && IsFile(child, entry->d_type)) {
                    report(IN_CREATE, QFile::decodeName(child));
                }
            }
            closedir(dir);
        }
    }

    void forgetTree(const QString& top) {
        for (auto it = m_paths.begin(); it != m_paths.end();) {
            if (it.value() == top || it.value().startsWith(top + '/')) {
                // The kernel answers with an IN_IGNORED event, for which handle then finds nothing
                // left to remove.
                inotify_rm_watch(m_fd, it.key());
                it = m_paths.erase(it);
            } else {
                ++it;
            }
        }
    }

    void moveTree(const QString& from, const QString& to) {
        // A watch follows the folder itself through a rename, so only the stored paths change:
        // moving /h/a to /h/b turns /h/a/x into /h/b plus /x.
        for (auto it = m_paths.begin(); it != m_paths.end(); ++it)
            if (it.value() == from || it.value().startsWith(from + '/')) it.value() = to + it.value().mid(from.size());
    }

    void readEvents() {
        // Aligned for inotify_event because the bytes are read in place through a cast pointer.
        alignas(inotify_event) char buffer[64 * 1024];
        pollfd fds[2] = {{m_fd, POLLIN, 0}, {m_stopFd, POLLIN, 0}};
        for (;;) {
            // Sleeps no longer than until the next held-back repeat is due, so it is reported even
            // if no other event arrives.
            const qint64 wait = m_folding.msUntilDue(m_clock.elapsed());
            if (poll(fds, 2, static_cast<int>(wait)) < 0 && errno != EINTR) return;
            // Tested before anything is reported, so a stop drops repeats still held back.
            if (fds[1].revents) return;
            reportDue();
            if (!(fds[0].revents & POLLIN)) continue;
            const ssize_t length = read(m_fd, buffer, sizeof buffer);
            if (length <= 0) continue;
            for (ssize_t pos = 0; pos < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + pos);
                handle(*event);
                // Records vary in length: len counts the name that follows the fixed part,
                // including its padding.
                pos += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
            // A folder moved out of the watched trees leaves no matching "moved to".
            if (!m_movedFolder.isEmpty()) forgetTree(m_movedFolder);
            m_movedFolder.clear();
        }
    }

    void handle(const inotify_event& event) {
        // Has to come before the lookup below, because an overflow event belongs to no watch. It
        // is reported once per session, and watching goes on.
        if (event.mask & IN_Q_OVERFLOW) {
            if (!m_overflowReported)
                problem(QStringLiteral("Some changed files were missed: more changes came at once than the system "
                                       "queues (fs.inotify.max_queued_events = %1).")
                            .arg(SystemLimit("max_queued_events")));
            m_overflowReported = true;
            return;
        }
        // The watch no longer exists, either because forgetTree removed it or because its folder
        // was deleted.
        if (event.mask & IN_IGNORED) {
            m_paths.remove(event.wd);
            return;
        }
        const auto folder = m_paths.constFind(event.wd);
        // Events may still be queued for a forgotten watch, and one without a name concerns the
        // watched folder itself.
        if (folder == m_paths.cend() || event.len == 0) return;
        const QString name = QFile::decodeName(event.name);
        const QString path = folder.value() + '/' + name;
        if (event.mask & IN_ISDIR) {
            const bool hidden = name.startsWith('.');
            if (event.mask & IN_CREATE) {
                // Files may have been written into the new folder before its watch existed, so
                // those found are reported.
                if (!hidden) addTree(path, true);
            } else if (event.mask & IN_MOVED_FROM) {
                m_movedFolder = path;
                m_movedCookie = event.cookie;
            } else if (event.mask & IN_MOVED_TO) {
                // The kernel gives both halves of one move the same cookie.
                if (!m_movedFolder.isEmpty() && m_movedCookie == event.cookie) {
                    moveTree(m_movedFolder, path);
                    m_movedFolder.clear();
                    // Follows moveTree because the stored paths must already carry the new name
                    // for forgetTree to find them.
                    if (hidden || isSkipped(path)) forgetTree(path);
                } else if (!hidden) {
                    // Moved in from an unwatched place: its files are not new, so they are not
                    // reported as created.
                    addTree(path, false);
                }
            }
            return;
        }
        if (event.mask & IN_CLOSE_WRITE) {
            report(IN_CLOSE_WRITE, path);
        } else if (event.mask & IN_MOVED_FROM) {
            m_movedFile = path;
            m_movedCookie = event.cookie;
        } else if (event.mask & IN_MOVED_TO) {
            // Without a matching first half the file came from outside the watched folders, and
            // the old path is reported empty.
            report(IN_MOVED_TO, m_movedCookie == event.cookie ? m_movedFile : QString(), path);
            m_movedFile.clear();
        }
    }

    InotifyWatcher* m_owner;
    const int m_generation;
    const QStringList m_roots;
    QStringList m_skipped;
    // Belongs to the InotifyWatcher, which closes it after the thread has ended, while m_fd is
    // closed by run.
    const int m_stopFd;
    int m_fd = -1;
    QHash<int, QString> m_paths; // watch descriptor -> folder
    bool m_limitReached = false;
    bool m_overflowReported = false;
    QString m_movedFolder;
    QString m_movedFile;
    // Shared by file and folder moves.
    uint32_t m_movedCookie = 0;
    RepeatFolding m_folding;
    QByteArray m_reportedStamp; // FileStamp of the file of the last change reported
    QElapsedTimer m_clock;
};

InotifyWatcher::InotifyWatcher(QObject* parent) : FileWatcher(parent) {}

InotifyWatcher::~InotifyWatcher() {
    // The thread holds a plain pointer to this object, so it must have ended before the members
    // are destroyed.
    Stop();
}

void InotifyWatcher::Execute(const QStringList& roots, const QStringList& skippedFolders) {
    Stop();
    m_stopFd = eventfd(0, EFD_CLOEXEC);
    const int generation = ++m_generation;
    // The thread's function shares ownership, which keeps the Session alive for as long as that
    // function exists.
    auto session = std::make_shared<Session>(this, generation, roots, skippedFolders, m_stopFd);
    m_thread = QThread::create([session] { session->run(); });
    m_thread->start();
}

void InotifyWatcher::Stop() {
    // Raised even when no thread is running, which does no harm as only equality is tested.
    ++m_generation; // notifications still queued are dropped
    if (!m_thread) return;
    // An eventfd accepts writes of eight bytes, hence the fixed-width type.
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(m_stopFd, &one, sizeof one); // an eventfd write cannot fail here
    // The descriptor may be closed only after this, because the session polls it until it returns.
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    close(m_stopFd);
    m_stopFd = -1;
}

std::unique_ptr<FileWatcher> CreateFileWatcher(QObject* parent) {
    return std::make_unique<InotifyWatcher>(parent);
}
