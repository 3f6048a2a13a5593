// orvane-cli meta: the META block of a stored tag set, alone or put into a document.

#include "CliOutput.h"
#include "Verb.h"
#include "core/data/TextCodec.h"
#include "core/data/TextLines.h"
#include "core/meta/MetaBlock.h"
#include "core/meta/MetaTagStore.h"

namespace {

// Prints the META block of a stored tag set, or a document whose head that block replaces. The tag
// choice and the set's name are settled first, then the store is asked for the set. BuildMetaBlock
// makes the lines from the stored values and the choice; they are printed as they are or handed to
// InjectMetaBlock together with the document's lines.
int meta(const QStringList &args)
{
    VerbLine line(MetaVerb);
    line.addValue(QStringLiteral("inject"), QStringLiteral("FILE"),
                  QStringLiteral("print FILE with its head replaced by the block"));
    line.addValue(QStringLiteral("flags"), QStringLiteral("LIST"), QStringLiteral("the tags of the block"));
    if (const std::optional<int> exit = line.read(args))
        return *exit;
    TMetaTagChoice choice;
    // Asks whether the option was given, not whether its value is empty: --flags "" still goes
    // through fromNames, while a call without the option keeps the choice as constructed.
    if (line.isSet(QStringLiteral("flags"))) {
        const std::optional<TMetaTagChoice> flags =
            TMetaTagChoice::fromNames(line.value(QStringLiteral("flags")).toLocal8Bit());
        if (!flags)
            return line.usageError(QStringLiteral("--flags takes a comma-separated list of: description, keywords, "
                                                  "author, creator, robots, copyright, publisher, distribution, "
                                                  "rating, charset, owner, language, expires, revisit"));
        choice = *flags;
    }
    // Checked before the name itself, so that a second word is there to be quoted: "meta a b"
    // names b in its message.
    if (line.positional().size() > 1)
        return line.usageError(QStringLiteral("meta: unknown argument '%1'").arg(line.positional()[1]));
    if (line.positional().isEmpty() || line.positional()[0].isEmpty())
        return line.usageError(QStringLiteral("meta needs the name of a stored tag set"));
    const QByteArray name = line.positional()[0].toLocal8Bit();
    const QString inject = line.value(QStringLiteral("inject"));

    const TMetaTagStore store(ProgramDir::current());
    // The list is asked first, so ReadTagSet is called only for a name that is stored.
    if (!store.LoadTagList().contains(name))
        return failure(QStringLiteral("no tag set named '%1'").arg(shownText(name)));
    const QList<QByteArray> block = BuildMetaBlock(store.ReadTagSet(name), choice);
    // Covers a missing --inject as well as an empty one: the block is printed alone and no
    // document is read.
    if (inject.isEmpty()) {
        for (const QByteArray &blockLine : block)
            printLine(blockLine);
        return 0;
    }
    const std::optional<QList<QByteArray>> document = InjectMetaBlock(readTextDocument(inject), block, choice.language);
    // The new document is complete or absent at this point, so a failed replacement prints none of
    // its lines.
    if (!document)
        return failure(QStringLiteral("%1: You must have a missing or incorrect <head> or </head> Tag.").arg(inject));
    for (const QByteArray &documentLine : *document)
        printLine(documentLine);
    return 0;
}

} // namespace

const Verb MetaVerb{"meta", "meta TAGSET [--inject FILE] [--flags LIST]",
                    "print the META block of the stored tag set TAGSET with the tags of\n"
                    "LIST (comma-separated: description, keywords, author, creator,\n"
                    "robots, copyright, publisher, distribution, rating, charset, owner,\n"
                    "language, expires, revisit; title and comments always), or the\n"
                    "document FILE with its head replaced by the block. Exits 1 when\n"
                    "the tag set is not stored, FILE has no <HTML ... </HEAD> span or\n"
                    "FILE holds a NUL byte",
                    meta};
