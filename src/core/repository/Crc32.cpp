/*
 * Computes the checksum with zlib's crc32_z, which takes a size_t-wide length.
 */
#include "repository/Crc32.h"

#include <zlib.h>

std::uint32_t Crc32(const void* data, std::size_t size, std::uint32_t previous) {
    return static_cast<std::uint32_t>(
        crc32_z(previous, static_cast<const Bytef*>(data), static_cast<z_size_t>(size)));
}
