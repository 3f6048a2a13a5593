#pragma once

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <optional>

// Writes small RAR 4 archives for the tests and the demo world, every entry stored (no compression),
// following the published description of the RAR 1.5-4 format: the marker block, the
// archive header, one file header with its data per entry, and the end-of-archive block.
// Entries are written as made on Unix, so that their mode says what they are.
namespace RarWriter {

struct Entry
{
    QByteArray name; // as stored, "/" between folders
    QByteArray data; // a link's target for a link
    enum class Kind {
        File,
        Folder,
        Link
    } kind = Kind::File;
    // What the header declares in place of the true values, for archives that lie.
    std::optional<std::uint32_t> unpackedSize = std::nullopt;
    std::optional<std::uint32_t> crc = std::nullopt;
};

QByteArray archive(const QList<Entry> &entries);

} // namespace RarWriter
