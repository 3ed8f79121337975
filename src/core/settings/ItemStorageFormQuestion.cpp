#include "settings/ItemStorageFormQuestion.h"

#include "i18n/Translator.h"

QString ItemStorageFormQuestion(const ItemStorageConversion::FolderForm& form, const ItemStorageFormNotice& notice) {
    if (!notice.changeSetting) {
        // Both forms side by side: the offer is the form the setting names.
        const QString found = Tr("The data folder holds %1 zipped and %2 plain items side by side; each can still "
                                 "be reached.")
                                  .arg(form.archives)
                                  .arg(form.plain);
        const QString offer = notice.offerZip ? Tr("Zip the other items now, as \"Zip items\" says")
                                              : Tr("Unzip the other items now, as \"Zip items\" says");
        return found + u' ' + offer + u'?';
    }
    const QString found =
        notice.zippedNow
            ? Tr("The items of the data folder are stored zipped, although \"Zip items\" was off (the settings file "
                 "may have been reset). \"Zip items\" is now on, so that every item can be reached.")
            : Tr("The items of the data folder are stored plain, although \"Zip items\" was on (the settings file "
                 "may have been reset). \"Zip items\" is now off, so that every item can be reached.");
    const QString offer = notice.offerZip ? Tr("Zip the items now") : Tr("Unzip the items now");
    return found + u' ' + offer + u'?';
}
