#pragma once

#include <cstddef>
#include <cstdint>

// CRC-32 (IEEE 802.3, as zlib and zip compute it). Pass the previous result to continue over more bytes.
std::uint32_t Crc32(const void* data, std::size_t size, std::uint32_t previous = 0);
