#pragma once

#include <QList>
#include <QByteArray>
#include <QUrl>
#include <functional>

class QWidget;

// The web engine of the preview, built as a module of its own (libbrimora_webengine.so) and loaded on the
// first page shown: linking Qt WebEngine into the program would load it, and make an OpenGL context, at
// every start. The module exports one function named kCreateWebPreviewEngine of type
// CreateWebPreviewEngineFn.
class WebPreviewEngine {
public:
    virtual ~WebPreviewEngine() = default;
    // The view, a child of the parent given at creation.
    virtual QWidget* widget() = 0;
    // A local page: scripts and plug-ins off, and no request leaves the page but for data: and the local
    // files named (the media file of the media page), so a copied page shows no other file of the computer.
    virtual void loadLocalPage(const QUrl& page, const QList<QUrl>& files) = 0;
    // A site, loaded as a browser would.
    virtual void loadSite(const QUrl& url) = 0;
    // Stops loading and shows about:blank, in local mode.
    virtual void clear() = 0;
    // Requests of local pages refused since the engine was made.
    virtual int refusedRequests() const = 0;
    // The address of the page shown now, after its redirects, with its fragment.
    virtual QUrl currentUrl() const = 0;
    // Certificates (PEM) that a site may present although no authority of the system vouches for them: the
    // installation's TrustedCertificates. Every other certificate error refuses the page.
    virtual void trustCertificates(const QByteArray& pem) = 0;
};

using CreateWebPreviewEngineFn = WebPreviewEngine* (*)(QWidget* parent, std::function<void(bool ok)> loadFinished);
inline constexpr char kCreateWebPreviewEngine[] = "BrimoraCreateWebPreviewEngine";
