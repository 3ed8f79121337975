#include "preview/WebEngineModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QOpenGLContext>

QT_BEGIN_NAMESPACE
// Qt's own hook for the context every OpenGL user of the program shares (exported by Qt GUI, not declared
// in its public headers). Qt WebEngine makes it itself only when it is loaded before the application object.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
QT_END_NAMESPACE

namespace {
const char* const kModuleFile = "libbrimora_webengine.so";

struct LoadedModule {
    CreateWebPreviewEngineFn create = nullptr;
    QString error;
};

QStringList CandidatePaths() {
    QStringList paths;
    const QString dir = qEnvironmentVariable("BRIMORA_MODULE_DIR");
    if (!dir.isEmpty()) paths << QDir(dir).filePath(QLatin1String(kModuleFile));
    const QDir appDir(QCoreApplication::applicationDirPath());
    paths << appDir.filePath(QStringLiteral("../lib/brimora/") + QLatin1String(kModuleFile))
          << appDir.filePath(QLatin1String(kModuleFile));
    return paths;
}

void MakeSharedOpenGLContext() {
    if (QOpenGLContext::globalShareContext()) return;
    auto* context = new QOpenGLContext(QCoreApplication::instance());
    context->create();
    qt_gl_set_global_share_context(context);
}

LoadedModule LoadOnce() {
    LoadedModule loaded;
    const QStringList paths = CandidatePaths();
    for (const QString& path : paths) {
        if (!QFileInfo::exists(path)) continue;
        // Before the engine's library is loaded: it checks for the shared context as it loads.
        MakeSharedOpenGLContext();
        QLibrary library(path); // never unloaded: the engine keeps threads and objects of its own
        loaded.create = reinterpret_cast<CreateWebPreviewEngineFn>(library.resolve(kCreateWebPreviewEngine));
        if (!loaded.create) loaded.error = library.errorString();
        return loaded;
    }
    loaded.error = QStringLiteral("%1 was not found (looked in %2)")
                       .arg(QLatin1String(kModuleFile), paths.join(QStringLiteral(", ")));
    return loaded;
}

const LoadedModule& Module() {
    static const LoadedModule module = LoadOnce();
    return module;
}
} // namespace

std::unique_ptr<WebPreviewEngine> WebEngineModule::Create(QWidget* parent, std::function<void(bool)> loadFinished) {
    if (!Module().create) return nullptr;
    return std::unique_ptr<WebPreviewEngine>(Module().create(parent, std::move(loadFinished)));
}

QString WebEngineModule::errorText() {
    return Module().error;
}
