/*
 * Builds a RAR archive in memory: the signature, a main header, one block per entry with its data
 * behind it, and an end block. Data is stored uncompressed, and block() puts the checksum before
 * each header.
 */
#include "RarWriter.h"

#include "core/data/Crc32.h"

#include <cstdint>

namespace RarWriter {

namespace {

void put16(QByteArray &out, std::uint32_t v)
{
    // Low byte first: 0x1234 becomes 34 12. Bits above the sixteenth are dropped.
    out += char(v & 0xFF);
    out += char((v >> 8) & 0xFF);
}

void put32(QByteArray &out, std::uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// A block: its CRC (the low half of the CRC-32 of everything after it) and the rest.
QByteArray block(const QByteArray &afterCrc)
{
    QByteArray out;
    put16(out, Crc32::of(afterCrc) & 0xFFFF);
    return out + afterCrc;
}

constexpr std::uint8_t MainHeader = 0x73;
constexpr std::uint8_t FileHeader = 0x74;
constexpr std::uint8_t EndOfArchive = 0x7B;
constexpr std::uint16_t LongBlock = 0x8000; // data follows the header
constexpr std::uint16_t FolderEntry = 0x00E0; // the dictionary bits all set
constexpr std::uint8_t UnixHost = 3;
constexpr std::uint8_t Stored = 0x30;

} // namespace

QByteArray archive(const QList<Entry> &entries)
{
    // The length is given because the signature ends in a zero byte, which would otherwise be
    // taken for the end of the string.
    QByteArray out("Rar!\x1A\x07\x00", 7);

    QByteArray main;
    main += char(MainHeader);
    put16(main, 0);
    // The header's size with its CRC: 2 + 1 + 2 + 2 + 2 + 4.
    put16(main, 13);
    put16(main, 0);
    put32(main, 0);
    out += block(main);

    for (const Entry &e : entries) {
        const QByteArray data = e.kind == Entry::Kind::Folder ? QByteArray() : e.data;
        const std::uint32_t mode = e.kind == Entry::Kind::Folder ? 040755
                                   : e.kind == Entry::Kind::Link ? 0120777
                                                                 : 0100644;
        QByteArray head;
        head += char(FileHeader);
        put16(head, LongBlock | (e.kind == Entry::Kind::Folder ? FolderEntry : 0));
        // The fixed fields take 32 bytes, CRC included; a name of 6 bytes makes 38. A field added
        // below must be counted here.
        put16(head, std::uint32_t(32 + e.name.size()));
        // Always the true length, even when the entry sets its own unpacked size or CRC, so the
        // next block is found where it starts.
        put32(head, std::uint32_t(data.size())); // packed size
        put32(head, e.unpackedSize ? *e.unpackedSize : std::uint32_t(data.size())); // unpacked size
        head += char(UnixHost);
        put32(head, e.crc ? *e.crc : Crc32::of(data));
        put32(head, 0x5A210000); // a DOS date in 2025
        head += char(20); // version needed to extract
        head += char(Stored);
        put16(head, std::uint32_t(e.name.size()));
        put32(head, mode);
        head += e.name;
        // The header's CRC does not cover the data, which has its own in the header.
        out += block(head) + data;
    }

    QByteArray end;
    end += char(EndOfArchive);
    put16(end, 0x4000);
    put16(end, 7);
    out += block(end);
    return out;
}

} // namespace RarWriter
