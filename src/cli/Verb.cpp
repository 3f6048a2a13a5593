#include "Verb.h"

#include "CliOutput.h"

#include <cstdio>

namespace {

// The column where descriptions begin in the overview.
constexpr qsizetype DescriptionColumn = 20;

// Empty parts are kept, so even an empty text gives one line, and last() and takeFirst() in
// overview() have something to take.
QStringList linesOf(const char *text)
{
    return QString::fromUtf8(text).split(u'\n');
}

} // namespace

QList<const Verb *> allVerbs()
{
    return {&ScrambleVerb, &UnscrambleVerb, &EnginesVerb, &SessionsVerb, &SessionVerb, &SubmitVerb, &AnalyseVerb,
            &SpiderVerb,   &IndexNowVerb,   &CrawlVerb,   &ProfileVerb,  &MetaVerb,    &UpdateVerb, &SettingsVerb};
}

QString overview()
{
    QString text = QStringLiteral("Usage: orvane-cli VERB [ARGUMENTS]\n"
                                  "Runs in the current directory as Orvane's program directory. A verb\n"
                                  "that writes there exits 1 while another Orvane writes there.\n"
                                  "\n"
                                  "Verbs:\n");
    const QString indent(DescriptionColumn, u' ');
    for (const Verb *verb : allVerbs()) {
        const QStringList synopsis = linesOf(verb->synopsis);
        QStringList description = linesOf(verb->description);
        // A short synopsis shares its line with the description's first line.
        const QString last = QStringLiteral("  ") + synopsis.last();
        for (qsizetype i = 0; i + 1 < synopsis.size(); ++i)
            text += QStringLiteral("  ") + synopsis[i] + u'\n';
        // With its indent the synopsis may have 18 characters, which leaves two spaces before
        // column 20. "  update [--url URL]" has 20, so it gets a line of its own and its
        // description starts on the next.
        if (last.size() < DescriptionColumn - 1)
            text += last.leftJustified(DescriptionColumn) + description.takeFirst() + u'\n';
        else
            text += last + u'\n';
        for (const QString &line : std::as_const(description))
            text += indent + line + u'\n';
    }
    // Aligned by hand to DescriptionColumn; a change of that constant has to be repeated here.
    text += QStringLiteral("  --help            show this text\n"
                           "  --version         show the version\n"
                           "  VERB --help       show the verb's options\n");
    return text;
}

// Keeps a reference to the verb, which must outlive this object.
VerbLine::VerbLine(const Verb &verb)
    : m_verb(verb),
      m_help(QStringList{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("show this text"))
{
    // "-database" is the option "database", not the letters d, a, t, ...
    m_parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    m_parser.addOption(m_help);
}

void VerbLine::addValue(const QString &name, const QString &valueName, const QString &description)
{
    m_parser.addOption(QCommandLineOption(name, description, valueName));
}

void VerbLine::addFlag(const QString &name, const QString &description)
{
    m_parser.addOption(QCommandLineOption(name, description));
}

int VerbLine::usageError(const QString &message) const
{
    // The "::" is needed: without it the name would find this member, which takes one argument.
    return ::usageError(message, QStringLiteral("orvane-cli %1 --help").arg(QString::fromUtf8(m_verb.name)));
}

std::optional<int> VerbLine::read(const QStringList &args)
{
    // The parser skips the first element as the program's name, so one is put in front. parse() is
    // used because process() would end the program itself on an error.
    if (!m_parser.parse(QStringList{QStringLiteral("orvane-cli")} + args))
        return usageError(QStringLiteral("%1: %2").arg(QString::fromUtf8(m_verb.name), m_parser.errorText()));
    // Looked at only after a successful parse, so an unknown option beside --help gives the error
    // and not the help.
    if (!m_parser.isSet(m_help))
        return std::nullopt;
    // The parser's own usage line would name the program as it was typed and not the verb.
    QString help = QStringLiteral("Usage: orvane-cli ")
                   + linesOf(m_verb.synopsis).join(QStringLiteral("\n       orvane-cli ")) + QStringLiteral("\n\n")
                   + QString::fromUtf8(m_verb.description) + u'\n';
    const QString parserHelp = m_parser.helpText();
    // Cuts off all that stands before the option list; if the heading is not found, indexOf gives
    // -1 and mid keeps the whole text.
    help += u'\n' + parserHelp.mid(parserHelp.indexOf(QStringLiteral("Options:")));
    std::fputs(help.toLocal8Bit().constData(), stdout);
    return 0;
}
