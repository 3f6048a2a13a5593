// orvane-cli settings: the settings of rkd.ini listed, or one of them set.

#include "CliOutput.h"
#include "CliWorkspace.h"
#include "Verb.h"
#include "core/data/DataPaths.h"
#include "core/data/UserError.h"
#include "core/settings/SettingsFile.h"
#include "core/workspace/WriterLock.h"

namespace {

// Used for the listing and for the confirmation after a write, so both print a setting in the same
// NAME=VALUE form.
QByteArray settingLine(const SettingsCatalog::Setting &setting, const QByteArray &value)
{
    return QByteArray(setting.name) + '=' + value;
}

// Without arguments it lists, with a name and a value it writes. Only writing takes the lock, so a
// listing works while another process holds it.
int settings(const QStringList &args)
{
    VerbLine line(SettingsVerb);
    if (const std::optional<int> exit = line.read(args))
        return *exit;
    const ProgramDir dir = ProgramDir::current();
    SettingsFile file(dir.path(DataPaths::Settings));
    file.load();
    const QStringList positional = line.positional();
    if (positional.isEmpty()) {
        // A value the file holds that Orvane does not take is shown as it stands, and why
        // it is not taken.
        for (const SettingsCatalog::Setting &setting : SettingsCatalog::all()) {
            // The value is printed before it is judged, and a problem goes to standard error.
            // Standard output thus stays a plain list, and a refused value does not change the
            // exit code of 0.
            const QByteArray value = file.loaded(setting);
            printText(settingLine(setting, value));
            if (const std::optional<QString> problem = SettingsCatalog::problemWith(setting, value, dir))
                std::fprintf(stderr, "%s: %s\n", setting.name, RemoteText::blanked(problem->toUtf8()).constData());
        }
        return 0;
    }
    const SettingsCatalog::Setting *setting = SettingsCatalog::find(positional[0].toUtf8());
    if (!setting)
        return line.usageError(
            QStringLiteral("there is no setting named '%1'; 'orvane-cli settings' lists them").arg(positional[0]));
    // At this point the name is known to exist, so the message can use the catalogue's own
    // spelling.
    if (positional.size() < 2)
        return line.usageError(QStringLiteral("settings %1 needs a value").arg(QLatin1String(setting->name)));
    // The items of a list may come as arguments of their own.
    const QByteArray value = positional.mid(1).join(u' ').toUtf8();
    // A refused value ends the verb before the lock is taken and before the file is written.
    if (const std::optional<QString> problem = SettingsCatalog::problemWith(*setting, value, dir))
        return line.usageError(*problem);

    WriterLock writerLock(dir);
    if (!takeWriterLock(writerLock))
        return 1;
    try {
        // Takes a list of pairs; this verb passes exactly one, so no other setting is named in the
        // change.
        file.apply({{setting, value}});
    } catch (const UserError &e) {
        return failure(e.message());
    }
    // Prints what the file object holds after the write and not the argument, followed by when the
    // setting takes effect.
    printText(settingLine(*setting, file.loaded(*setting)) + " (in force "
              + SettingsCatalog::inForceText(setting->inForce).toUtf8() + ')');
    return 0;
}

} // namespace

// The blanks between list items promised here come from the join in settings(), which makes one
// value of all arguments after the name.
const Verb SettingsVerb{"settings", "settings [NAME VALUE...]",
                        "without arguments, print every setting of rkd.ini as NAME=VALUE\n"
                        "(a list's items separated by blanks), and on standard error why\n"
                        "a value the file holds is not taken; with NAME and VALUE, check\n"
                        "the value and write it, changing only that key and keeping the\n"
                        "file's other lines and comments (a VALUE that begins with \"-\"\n"
                        "goes after --). Exits 2 on an unknown NAME or a\n"
                        "value that is refused, with the reason, and 1 when the file\n"
                        "cannot be written (or another Orvane works in the program\n"
                        "directory)",
                        settings};
