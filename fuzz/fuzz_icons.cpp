// The icon list "Icons.stm": any content; a list that loads must save and load back with as many icons.
#include "FuzzSupport.h"
#include "repository/IconList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::FreshFolder();
    IconList icons;
    icons.setFilePath(Fuzz::WriteScratchFile(QStringLiteral("Icons.stm"), Fuzz::Bytes(data, size)));
    QString error;
    if (!icons.load(&error)) return 0;
    for (int i = 0; i < icons.count(); ++i)
        Fuzz::Check(icons.image(i).width() == IconList::IconSize, "icons are brought to their size");
    Fuzz::Check(icons.save(&error), "icon list save");
    IconList again;
    again.setFilePath(icons.filePath());
    Fuzz::Check(again.load(&error) && again.count() == icons.count(), "a saved icon list loads back");
    return 0;
}
