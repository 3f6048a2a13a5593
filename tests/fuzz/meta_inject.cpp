// A page the user opens, with a META block put in place of its head: there is a result
// exactly when the page has "<HTML" with a "</HEAD>" after it (any case); the text before
// the one and after the other stays as it was, and the block's lines are all there.

#include "FuzzCheck.h"
#include "core/data/TextCompare.h"
#include "core/meta/MetaBlock.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input input(data, size);
    const bool languageInBlock = input.byte() & 1;
    QList<QByteArray> block;
    for (int i = 0; i < 3; ++i)
        block << input.part();
    const QList<QByteArray> document = input.rest().toByteArray().split('\n');

    const std::optional<QList<QByteArray>> result = InjectMetaBlock(document, block, languageInBlock);
    const QByteArray joined = document.join('\n');
    const QByteArray upper = TextCompare::upper(joined);
    const qsizetype start = upper.indexOf("<HTML");
    const qsizetype end = start < 0 ? -1 : upper.indexOf("</HEAD>", start + 5);
    FUZZ_CHECK(result.has_value() == (end >= 0));
    if (!result)
        return 0;
    const QByteArray injected = result->join('\n');
    FUZZ_CHECK(injected.startsWith(joined.first(start)));
    FUZZ_CHECK(injected.endsWith(joined.sliced(end + 7)));
    qsizetype from = start;
    for (const QByteArray &line : std::as_const(block)) {
        from = injected.indexOf(line, from);
        FUZZ_CHECK(from >= 0);
        from += line.size();
    }
    return 0;
}
