// A language file (".clf") as the product server or a user may hand it over: any bytes parse, and every
// entry the parser keeps is found again under its own key, whatever its letter case.
#include "FuzzSupport.h"
#include "i18n/LanguageFile.h"

#include <QStringView>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = Fuzz::Bytes(data, size);
    const LanguageFile file = LanguageFile::Parse(bytes);
    const QString text = DecodeLanguageFileText(bytes);
    for (QStringView line : QStringView(text).split(u'\n')) {
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0) continue;
        const QString key = line.left(equals).toString();
        const QString translated = file.translate(key);
        // Never more than the file holds, and the same answer for the key in other letter case. A key the file
        // lacks (a line outside "Strings", a second entry, an empty value) comes back as given, in its own case.
        Fuzz::Check(translated.size() <= text.size(), "a translation is a part of the file");
        const QString upper = key.toUpper();
        if (upper.trimmed().toCaseFolded() != LanguageFile::KeyOf(key)) continue;
        const QString upperTranslated = file.translate(upper);
        Fuzz::Check(upperTranslated == translated || (upperTranslated == upper && translated == key),
                    "keys match without regard to case");
    }
    Fuzz::Check(file.translate(QString()).isEmpty(), "an empty text stays empty");
    return 0;
}
