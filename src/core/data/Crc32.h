#pragma once

#include <QByteArrayView>

#include <cstdint>

// The CRC-32 of ZIP, PNG and RAR (polynomial 0xEDB88320, reflected), computed piece by
// piece: start from Crc32::Start, feed every piece, and finish.
namespace Crc32 {

inline constexpr std::uint32_t Start = 0xFFFFFFFFu;

std::uint32_t update(std::uint32_t running, QByteArrayView bytes);

inline std::uint32_t finish(std::uint32_t running)
{
    return running ^ 0xFFFFFFFFu;
}

inline std::uint32_t of(QByteArrayView bytes)
{
    return finish(update(Start, bytes));
}

} // namespace Crc32
