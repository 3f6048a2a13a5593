#pragma once

#include <QObject>
#include <QString>
#include "core/data/SecondClock.h"

class CliDialogs;
class ProgramDir;
class Workspace;
class WriterLock;

// The start-up steps that several verbs share.

// Loads the engine database as the program does at start-up and, with a file, as the
// database choice that matches it would; the ignore list is applied in both cases.
void loadDatabase(Workspace &ws, CliDialogs &dialogs, const QString &file);

// Reads the profile store of the program directory; false (after saying why) when the
// file is not one.
bool openProfiles(Workspace &ws, CliDialogs &dialogs);

// The proxy and the other settings of the program directory, as at the program's start,
// the certificates they trust among them.
void loadSettings(Workspace &ws);
// The certificates the settings trust besides the system's. A file that cannot be used is
// a warning on standard error, not a failure of the verb: requests that need none of its
// certificates go on, and one that does fails its certificate check.
void loadTrustedCertificates(const ProgramDir &dir);

// Takes the program directory's lock for a verb that writes there, before it reads what
// it will write; false, after saying which process holds it, when another Orvane does.
[[nodiscard]] bool takeWriterLock(WriterLock &lock);

// Runs the controller's one-second clock on `clock` while the verb runs: no one is there
// to press "Abort", so the clock is what ends a server that stays silent.
template<class Receiver, class Tick> void tickEverySecond(SecondClock &clock, Receiver *receiver, Tick tick)
{
    QObject::connect(&clock, &SecondClock::ticked, receiver, tick);
    clock.run(true);
}
