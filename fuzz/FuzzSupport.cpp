/*
 * Gives a fuzzing process one scratch folder of its own, named after its process ID, made on first
 * use and removed at normal exit. Emptying and writing share that root, so a target must empty the
 * folder before it writes its input: the other order would delete the input again.
 */
#include "FuzzSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

void Quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

// Kept for the life of the process (never destroyed: the exit handler that removes the folder runs after
// static objects are gone).
const QString& ScratchRoot() {
    static const QString* root = [] {
        qInstallMessageHandler(Quiet);
        const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
        auto* path =
            new QString(base + QStringLiteral("/brimora-fuzz-") + QString::number(getpid()) + QLatin1Char('/'));
        QDir().mkpath(*path);
        // Exit handlers do not run on abort(), so a process stopped by Check leaves its folder and
        // the failing input behind.
        std::atexit([] { QDir(ScratchRoot()).removeRecursively(); });
        return path;
    }();
    return *root;
}

} // namespace

namespace Fuzz {

QString FreshFolder() {
    const QString root = ScratchRoot();
    QDir dir(root);
    for (const QString& name : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const QString path = root + name;
        // isDir() follows links: a link to a folder is removed as a file, so that the contents of
        // the folder it points to stay.
        if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink())
            QDir(path).removeRecursively();
        else
            QFile::remove(path);
    }
    return root;
}

QString WriteScratchFile(const QString& name, const QByteArray& bytes) {
    const QString path = ScratchRoot() + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write the scratch file %s\n", qPrintable(path));
        std::abort();
    }
    return path;
}

void Check(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "property broken: %s\n", what);
    std::abort();
}

} // namespace Fuzz
