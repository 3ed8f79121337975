#pragma once

#include <QByteArray>

// This program's build number, from the project's version (CMakeLists.txt).
int BuildNumber();

// The build number the product server publishes in "version.txt": the text without surrounding blanks and
// line breaks, as a decimal number; -1 when it is not one.
int PublishedBuildNumber(const QByteArray& versionText);

// Whether a published build number names a newer build than this one.
bool IsNewerBuild(int published);
