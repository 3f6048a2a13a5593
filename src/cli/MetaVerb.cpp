#include "MetaVerb.h"

#include "CliOutput.h"
#include "core/data/TextCodec.h"
#include "core/data/TextLines.h"
#include "core/meta/MetaBlock.h"
#include "core/meta/MetaTagStore.h"

int meta(const QStringList &args)
{
    QByteArray name;
    QString inject;
    TMetaTagChoice choice;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        if (arg == u"--inject" || arg == u"--flags") {
            if (i + 1 >= args.size())
                return usageError(QStringLiteral("%1 needs a value").arg(arg));
            const QString value = args[++i];
            if (arg == u"--inject") {
                inject = value;
                continue;
            }
            const std::optional<TMetaTagChoice> flags = TMetaTagChoice::fromNames(value.toLocal8Bit());
            if (!flags)
                return usageError(QStringLiteral("--flags takes a comma-separated list of: description, keywords, "
                                                 "author, creator, robots, copyright, publisher, distribution, "
                                                 "rating, charset, owner, language, expires, revisit"));
            choice = *flags;
        } else if (arg.startsWith(u"--") || !name.isEmpty()) {
            return usageError(QStringLiteral("meta: unknown argument '%1'").arg(arg));
        } else {
            name = arg.toLocal8Bit();
        }
    }
    if (name.isEmpty())
        return usageError(QStringLiteral("meta needs the name of a stored tag set"));

    const TMetaTagStore store(ProgramDir::current());
    if (!store.LoadTagList().contains(name))
        return failure(QStringLiteral("no tag set named '%1'").arg(shownText(name)));
    const QList<QByteArray> block = BuildMetaBlock(store.ReadTagSet(name), choice);
    if (inject.isEmpty()) {
        for (const QByteArray &line : block)
            printLine(line);
        return 0;
    }
    const std::optional<QList<QByteArray>> document = InjectMetaBlock(readTextDocument(inject), block, choice.language);
    if (!document)
        return failure(QStringLiteral("%1: You must have a missing or incorrect <head> or </head> Tag.").arg(inject));
    for (const QByteArray &line : *document)
        printLine(line);
    return 0;
}
