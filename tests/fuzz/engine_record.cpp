// An engine record line of a downloaded database: parsed, built again and parsed once
// more, it is the same record; the line built has every field, and a line that has them
// all begins with it.

#include "FuzzCheck.h"
#include "core/data/EngineRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView line = fuzz::bytes(data, size);
    const TEngineRecord record = ParseEngineRecord(line);
    const qsizetype eq = line.indexOf('=');
    if (eq < 0) {
        FUZZ_CHECK(record == TEngineRecord());
        return 0;
    }
    FUZZ_CHECK(record.Site_Name == line.first(eq));
    const QByteArray rebuilt = BuildEngineRecordLine(record);
    FUZZ_CHECK(rebuilt.count('|') - record.Site_Name.count('|') == EngineFieldCount);
    FUZZ_CHECK(ParseEngineRecord(rebuilt) == record);
    FUZZ_CHECK(BuildEngineRecordLine(ParseEngineRecord(rebuilt)) == rebuilt);
    if (line.sliced(eq + 1).count('|') >= EngineFieldCount)
        FUZZ_CHECK(line.startsWith(rebuilt));
    return 0;
}
