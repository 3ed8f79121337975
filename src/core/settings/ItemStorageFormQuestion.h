#pragma once

#include "repository/ItemStorageConversion.h"

#include <QString>

// The start's question when the working folder's items are not in the form "Zip items" names, in the selected
// language: what was found, then the conversion offered. Whole sentences, so that each translates as a whole.
QString ItemStorageFormQuestion(const ItemStorageConversion::FolderForm& form, const ItemStorageFormNotice& notice);
