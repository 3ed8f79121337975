// The item log "ClipboardContainer.stm", any content given as its plain bytes: odd first byte, the whole
// log as it is (headers of any field list); even first byte, 4 bytes of next ID for a designed header, then
// records built by RecordsFromInput.
#include "ContainerFuzz.h"

#include <QtEndian>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input = Fuzz::Bytes(data, size);
    if (input.isEmpty() || (data[0] & 1)) {
        ContainerFuzz::LoadAppendReload(input.mid(1));
        return 0;
    }
    if (input.size() < 5) return 0;
    const qint32 nextId = qFromLittleEndian<qint32>(data + 1);
    ContainerFuzz::LoadAppendReload(ContainerFuzz::DesignedHeader(nextId) +
                                    ContainerFuzz::RecordsFromInput(input.left(1) + input.mid(5)));
    return 0;
}
