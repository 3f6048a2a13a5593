/*
 * Advances a CRC-32 by one table lookup per byte, with a table built on the first call.
 */
#include "Crc32.h"

#include <array>

namespace Crc32 {

std::uint32_t update(std::uint32_t running, QByteArrayView bytes)
{
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    // The cast keeps bytes from 0x80 up from being sign-extended into the upper bits of the index.
    for (const char b : bytes)
        running = table[(running ^ static_cast<unsigned char>(b)) & 0xFF] ^ (running >> 8);
    return running;
}

} // namespace Crc32
