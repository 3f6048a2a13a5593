// A settings or session file, any bytes: written back it reads the same; every value is
// within its cap; a value set is read back as it was.

#include "FuzzCheck.h"
#include "core/data/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input input(data, size);
    // The first parts are a key and a value to set, the rest is the file.
    const QByteArray key = input.part();
    const QByteArray value = input.part();
    IniDocument doc = IniDocument::parse(input.rest());
    const QByteArray written = doc.serialize();
    const IniDocument again = IniDocument::parse(written);
    FUZZ_CHECK(again.serialize() == written);
    for (const QByteArrayView section : {QByteArrayView("Submit"), QByteArrayView(""), QByteArrayView(key)}) {
        FUZZ_CHECK(again.keys(section) == doc.keys(section));
        qsizetype listed = 0;
        for (const QByteArray &name : doc.keys(section)) {
            listed += name.size() + 1;
            const std::optional<QByteArray> read = doc.value(section, name);
            FUZZ_CHECK(again.value(section, name) == read);
            if (read)
                FUZZ_CHECK(read->size() <= IniDocument::MaxValueLength);
        }
        FUZZ_CHECK(listed <= IniDocument::MaxKeyListBytes);
    }
    // A key a line can hold, and a value of one line within the cap, come back as set.
    doc.setValue("Fuzz", key, value);
    const QByteArray trimmedKey = key.trimmed();
    if (!trimmedKey.isEmpty() && trimmedKey == key && !key.contains('=') && !key.contains('\r') && !key.contains('\n')
        && !key.startsWith('[') && !key.startsWith(';') && !value.contains('\r') && !value.contains('\n')
        && value.size() <= IniDocument::MaxValueLength)
        FUZZ_CHECK(IniDocument::parse(doc.serialize()).value("Fuzz", key) == value);
    return 0;
}
