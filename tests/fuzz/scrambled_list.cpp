// A scrambled list as a database or an update brings it: unscrambled and scrambled again
// it is the same bytes; its lines hold no line break and no NUL; the lines scrambled and
// unscrambled again are the same lines.

#include "FuzzCheck.h"
#include "core/data/ScrambledList.h"
#include "core/data/SortedTextList.h"
#include "core/data/TextLines.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView stored = fuzz::bytes(data, size);
    const QByteArray plain = Scramble::unscrambleBytes(stored);
    FUZZ_CHECK(plain.size() == stored.size());
    FUZZ_CHECK(Scramble::scrambleBytes(plain) == stored);
    const QList<QByteArray> lines = splitLines(plain);
    QByteArray joined;
    for (const QByteArray &line : lines) {
        FUZZ_CHECK(!line.contains('\r') && !line.contains('\n') && !line.contains('\0'));
        joined += line + "\r\n";
    }
    FUZZ_CHECK(splitLines(Scramble::unscrambleBytes(Scramble::scrambleBytes(joined))) == lines);
    SortedTextList sorted;
    sorted.assign(lines);
    FUZZ_CHECK(sorted.size() <= lines.size());
    return 0;
}
