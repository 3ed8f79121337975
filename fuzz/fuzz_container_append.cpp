// The item log: a valid log followed by any bytes, as a write cut short or a damaged end leaves it (raw
// or as records with correct checks, see RecordsFromInput).
#include "ContainerFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QByteArray valid = ContainerFuzz::ValidPlainLog();
    ContainerFuzz::LoadAppendReload(valid + ContainerFuzz::RecordsFromInput(Fuzz::Bytes(data, size)));
    return 0;
}
