#pragma once

#include <QString>

// Whether a file or a whole folder tree can be deleted, asked before anything is deleted so that a
// command touching many items either deletes all of them or none. Returns the first path that would
// refuse (its folder not writable, or marked immutable or append-only), empty when every part can go.
// A path that does not exist refuses nothing.
QString FirstUndeletablePath(const QString& path);
