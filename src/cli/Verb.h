#pragma once

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <optional>

// One verb of orvane-cli: what `orvane-cli --help` says of it and what it does. `run`
// gets the arguments after the verb and returns the exit code.
struct Verb
{
    const char *name;
    // How the verb is called; a second line for a second form.
    const char *synopsis;
    // What it does, its exit codes included: lines of at most 70 characters.
    const char *description;
    int (*run)(const QStringList &args);
};

// The verbs in the order the overview lists them.
QList<const Verb *> allVerbs();

// The overview of every verb that `orvane-cli --help` prints.
QString overview();

// The command line of one verb, read by QCommandLineParser. `orvane-cli VERB --help` prints
// the verb's synopsis, its description and its options.
class VerbLine
{
public:
    explicit VerbLine(const Verb &verb);

    // An option that takes a value, shown as --NAME VALUE.
    void addValue(const QString &name, const QString &valueName, const QString &description);
    void addFlag(const QString &name, const QString &description);

    // Reads the arguments: the exit code when the verb ends here (0 after --help, 2 after a
    // line the parser cannot read, with the parser's words), nothing when it goes on.
    std::optional<int> read(const QStringList &args);

    // The verb called wrongly: says why and where to look, and gives the exit code 2.
    int usageError(const QString &message) const;

    bool isSet(const QString &name) const { return m_parser.isSet(name); }
    QString value(const QString &name) const { return m_parser.value(name); }
    // Every value of an option given more than once.
    QStringList values(const QString &name) const { return m_parser.values(name); }
    QStringList positional() const { return m_parser.positionalArguments(); }

private:
    const Verb &m_verb;
    QCommandLineParser m_parser;
    QCommandLineOption m_help;
};

// The verbs, one file each.
extern const Verb ScrambleVerb;
extern const Verb UnscrambleVerb;
extern const Verb EnginesVerb;
extern const Verb SessionsVerb;
extern const Verb SessionVerb;
extern const Verb SubmitVerb;
extern const Verb AnalyseVerb;
extern const Verb SpiderVerb;
extern const Verb IndexNowVerb;
extern const Verb CrawlVerb;
extern const Verb ProfileVerb;
extern const Verb MetaVerb;
extern const Verb UpdateVerb;
extern const Verb SettingsVerb;
