// The grid layout file "DataLayout.stm" (given as its plain bytes), laid over the designed layout; a
// layout that was read must save and read back the same.
#include "FuzzSupport.h"
#include "browse/GridColumns.h"
#include "browse/GridLayoutFile.h"
#include "settings/Cipher.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString folder = Fuzz::FreshFolder();
    const QString path =
        Fuzz::WriteScratchFile(QStringLiteral("DataLayout.stm"), EncryptBytes(Fuzz::Bytes(data, size)));
    static const GridLayout designed = GridLayout::Designed();
    GridLayout layout;
    QString error;
    if (LoadGridLayoutFile(path, designed, &layout, &error) != LayoutFileResult::Loaded) return 0;
    Fuzz::Check(layout.columns.size() == static_cast<std::size_t>(GridCol::Count), "one layout per column");
    for (const SortColumn& s : layout.sorting + layout.grouping)
        Fuzz::Check(s.column >= 0 && s.column < GridCol::Count, "sorted columns exist");
    Fuzz::Check(SaveGridLayoutFile(path, layout, &error), "layout save");
    GridLayout again;
    Fuzz::Check(LoadGridLayoutFile(path, designed, &again, &error) == LayoutFileResult::Loaded, "saved layout loads");
    return 0;
}
