#pragma once

#include <QString>
#include <QStringList>

// The To box of the e-mail composer: a list of bare addresses separated by commas (";" is read as ",").
namespace Recipients {

// The To text with every ";" turned into "," (what the box shows before a send).
QString WithCommas(const QString& to);

// Splits a comma text: commas and blanks separate entries, double quotes enclose one (a doubled quote inside
// stands for one), and a comma as the very last character adds an empty entry.
QStringList Split(const QString& text);

// True when the list has at least one entry and every entry is an e-mail address.
bool Check(const QStringList& recipients);

// The address part of a From or To text: the text between the first "<" and the next ">", trimmed, or the
// whole trimmed text when it holds no "<".
QString AddressPart(const QString& text);

} // namespace Recipients
