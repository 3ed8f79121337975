#pragma once

#include <QString>

// Stateless tests that decide what a text or a file extension is.

// True when the text begins with "ftp://", "https://", "http://" or "www." (case-sensitive); nothing
// after the prefix matters.
bool IsUrl(const QString& text);

// True for "local@domain.tld", also written as "Name <local@domain.tld>", built of IsMailChars parts.
bool IsEmailAddress(const QString& text);

// True when every character is A-Z, a-z, 0-9, "-", "." or "_"; true for an empty text.
bool IsMailChars(const QString& text);

// Extensions with their dot, compared exactly; IsOfficeFile lower-cases its argument first.
bool IsImageFile(const QString& extension);
bool IsMediaFile(const QString& extension);
bool IsOfficeFile(const QString& extension);
