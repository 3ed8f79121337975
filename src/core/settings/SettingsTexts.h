#pragma once

#include <QString>
#include <QStringList>
#include <array>

// The stored forms of the settings dialog's composite keys.

// Comma text as the settings file holds lists (WorkingFolders, ExtensionsList): entries joined by ",", an
// entry that is empty or holds a blank, a control character, a comma or a double quote is put in double
// quotes with inner quotes doubled. SplitCommaText (capture/TextLines.h) reads it back.
QString JoinCommaText(const QStringList& items);

// The extension list the dialog offers when ExtensionsList is missing or empty: 41 entries, all ticked.
QStringList BuiltInExtensions();

// SelectedExtensions: ";" then, for each ticked entry in list order, its length in decimal, ":" and the
// text (";4:.3ds4:.asm").
QString PackExtensions(const QStringList& ticked);
// Whether the packed value names the entry (as a whole entry, not as part of a longer one).
bool PackedHasExtension(const QString& packed, const QString& extension);

// HotKey: first modifier + "+" + second modifier + "+" + key; "++" for none.
std::array<QString, 3> SplitHotKey(const QString& hotKey);
QString JoinHotKey(const QString& first, const QString& second, const QString& key);
