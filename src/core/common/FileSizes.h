#pragma once

#include <QString>

// A file's size in KB, rounded to the nearest whole number with halves going to the even one;
// -1 when the file cannot be read (missing), 0 for a folder.
qint64 FileSizeKB(const QString& path);

// The sum of FileSizeKB over every file in the folder and below it. With a limit above 0 the walk stops
// as soon as the sum passes the limit and returns the sum so far.
qint64 FolderSizeKB(const QString& folder, qint64 limitKB = 0);

// The rounding of FileSizeKB, for a byte count already known.
qint64 BytesToKB(qint64 bytes);
