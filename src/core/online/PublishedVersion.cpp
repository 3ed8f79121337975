/*
 * Turns a published version text into a number and compares it with the build number compiled into
 * this program.
 */
#include "online/PublishedVersion.h"

int BuildNumber() {
    return BRIMORA_BUILD_NUMBER;
}

int PublishedBuildNumber(const QByteArray& versionText) {
    const QByteArray text = versionText.trimmed();
    if (text.isEmpty()) return -1;
    for (const char c : text)
        if (c < '0' || c > '9') return -1; // no sign, no blanks inside, no other digits
    bool ok = false;
    // Digits alone can still exceed int: "99999999999" clears ok and gives -1.
    const int number = text.toInt(&ok, 10);
    return ok ? number : -1;
}

bool IsNewerBuild(int published) {
    return published > BuildNumber();
}
