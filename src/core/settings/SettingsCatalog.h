#pragma once

#include "core/data/IniFile.h"
#include "core/data/ProgramDir.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

// Every setting of rkd.ini that the Settings window and `orvane-cli settings` change
// (the proxy keeps its own panel): where it is kept, what values it takes, and when a
// new value is in force. A value has one text form for both: a list is its items
// separated by blanks.
namespace SettingsCatalog {

enum class Kind {
    Address, // an http or https address with a host, without a path
    ServiceAddress, // the same, with a path if the service is served under one
    Number, // a whole number within [min, max]
    Switch, // "1" or "0"
    Key, // an IndexNow key, or nothing (one is made at the next post)
    AddressList, // addresses, kept as one value
    WordList, // words, kept as the keys 1, 2, 3 ... of their own section
    HostPairs, // "page host=form host" pairs, kept as the keys of their own section
    CertificateFile, // a PEM file of certificates (relative to the program directory), or nothing
    Choice, // one of `choices`, in any case
};

enum class InForce {
    NextStart, // read when Orvane starts
    NextUse, // read again for the next walk, run or post
};

struct Setting
{
    const char *name; // as `orvane-cli settings` names it: "Spider.PagesInFlight"
    const char *section;
    const char *key; // empty for a setting that is a section of its own
    Kind kind;
    const char *label;
    const char *help;
    InForce inForce;
    QByteArray defaultValue; // what a missing key reads as
    qint64 min = 0;
    qint64 max = 0;
    QList<QByteArray> choices = {};
};

const std::vector<Setting> &all();
// The setting of a name, compared without regard to case; nothing for an unknown name.
const Setting *find(QByteArrayView name);

// The value as `file` holds it, in its text form; the default when the file has none.
QByteArray read(const IniDocument &file, const Setting &setting);
// What is wrong with a value, in words; nothing when it can be kept. A file a value names
// is looked for in the program directory `dir`.
std::optional<QString> problemWith(const Setting &setting, const QByteArray &value,
                                   const ProgramDir &dir = ProgramDir::current());
// The value as it is kept: blanks at the ends and between the items of a list made one.
QByteArray normalized(const Setting &setting, const QByteArray &value);
// What the program makes of the value, for telling whether two values differ: a switch is
// on unless it says "0".
QByteArray meaning(const Setting &setting, const QByteArray &value);
// Writes the value into `file`, changing only its own key (or its own section's keys);
// every other line, comment and section stays as it stands.
void write(IniDocument &file, const Setting &setting, const QByteArray &value);

// The items of a list value, split at blanks and commas.
QList<QByteArray> itemsOf(const QByteArray &value);
// When a new value is in force, in words: "at the next start".
QString inForceText(InForce inForce);

} // namespace SettingsCatalog
