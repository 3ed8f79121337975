#pragma once

#include <QString>
#include <QStringList>

// Plain text from HTML, by dropping tags and decoding the five basic entities once.
QString HtmlToText(const QString& html);

// The first line of readable text of an HTML clipboard block (header lines, then the HTML), cut to
// 255 characters; empty when no line starts with "<html" or when the HTML holds no text.
QString HtmlCaption(const QStringList& lines);
