#pragma once

class QTextDocument;

// Makes the web addresses of a document clickable: every "http://", "https://", "ftp://" or "www." word
// becomes an anchor to itself ("www." addresses get "http://"). Documents longer than maxChars are left as
// they are (a cut text file of megabytes is read, not clicked through). Returns how many links were made.
int LinkifyDocument(QTextDocument* document, int maxChars = 4 * 1024 * 1024);
