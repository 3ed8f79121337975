// The JSON restore of the command-line tool: what it accepts must write back and read back the same rows.
#include "FuzzSupport.h"
#include "repository/ItemJson.h"

#include <set>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<ItemRecord> rows;
    qint32 nextId = 0;
    QString error;
    if (!ItemJson::Read(Fuzz::Bytes(data, size), &rows, &nextId, &error)) {
        Fuzz::Check(!error.isEmpty(), "a refused restore says why");
        return 0;
    }
    std::set<qint32> ids;
    for (const ItemRecord& r : rows) {
        Fuzz::Check(r.ID > 0, "restored IDs are positive");
        // insert() reports false in second when the ID is already in the set, so a repeated ID
        // stops here.
        Fuzz::Check(ids.insert(r.ID).second, "restored IDs are unique");
        // IDs 3 and 8 need a next ID of at least 9, or a new row could take the ID of a restored
        // one.
        Fuzz::Check(r.ID < nextId, "the next ID is above every restored one");
    }
    std::vector<const ItemRecord*> pointers;
    // The pointers lead into rows, which must not grow or shrink until Write has used them.
    for (const ItemRecord& r : rows)
        pointers.push_back(&r);
    std::vector<ItemRecord> again;
    qint32 nextAgain = 0;
    Fuzz::Check(ItemJson::Read(ItemJson::Write(pointers), &again, &nextAgain, &error), "a written table reads back");
    Fuzz::Check(again.size() == rows.size(), "a written table keeps its rows");
    return 0;
}
