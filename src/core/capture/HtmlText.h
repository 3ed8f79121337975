#pragma once

#include <QString>
#include <QStringList>

// What a picture (<img>) becomes in the text read from HTML.
enum class HtmlPictures { AltText, LeftOut };

// The plain text of HTML as browsers give it beside the HTML they copy: tags dropped, runs of blanks and line
// breaks in the source read as one blank (except inside <pre>), every block element on its own lines, one
// blank line around paragraphs and headings, table cells separated by tabs and rows on lines of their own, a
// picture as its alt text (or nothing), named and numeric character references decoded, the contents of
// <head>, <script>, <style> and <title> left out, and no blanks at the ends of lines or of the text. Lines end
// with LF.
QString HtmlToText(const QString& html, HtmlPictures pictures = HtmlPictures::AltText);

// The first line of readable text of an HTML clipboard block (header lines, then the HTML), cut to
// 255 characters; empty when no line starts with "<html" or when the HTML holds no text (pictures alone
// have none: the picture offered with them is the item).
QString HtmlCaption(const QStringList& lines);
