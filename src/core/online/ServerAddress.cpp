/*
 * Decides from the host's spelling in a URL, without a name lookup, whether it means this machine.
 */
#include "online/ServerAddress.h"

#include <QStringList>
#include <QUrl>

bool IsServerOnThisMachine(const QString& url) {
    const QString host = QUrl(url.trimmed()).host().toLower();
    if (host == QLatin1String("localhost") || host.endsWith(QLatin1String(".localhost"))) return true;
    if (host == QLatin1String("::1")) return true;
    const QStringList parts = host.split(u'.');
    if (parts.size() != 4 || parts[0] != QLatin1String("127")) return false;
    for (const QString& part : parts) {
        bool ok = false;
        const int value = part.toInt(&ok);
        if (!ok || value < 0 || value > 255) return false;
    }
    return true;
}
