#pragma once

#include "preview/WebPreviewEngine.h"

#include <QString>
#include <memory>

// Finds and loads the web engine module (libbrimora_webengine.so) once, then makes engines from it. Looked
// for in BRIMORA_MODULE_DIR when set (the tests run copies of the program), then in ../lib/brimora beside
// the program (an installed program), then beside the program (the build, a portable copy).
class WebEngineModule {
public:
    // nullptr when the module cannot be loaded; errorText() says why.
    static std::unique_ptr<WebPreviewEngine> Create(QWidget* parent, std::function<void(bool)> loadFinished);
    static QString errorText();
};
