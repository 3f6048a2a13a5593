#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

class ProgramDir;

// IndexNow's settings of a program directory: the endpoints, and the key. The proof that
// the user owns the site is a file of the key alone on the site, which the engines fetch
// and compare.
namespace IndexNowSettings {

inline constexpr const char *Section = "IndexNow";
inline constexpr const char *KeyName = "Key";
inline constexpr const char *EndpointsName = "Endpoints";
inline constexpr const char *DefaultEndpoint = "https://api.indexnow.org/indexnow";
// Where the key file is written for the user to upload: "<folder>/<key>.txt".
inline constexpr QStringView Folder = u"data/indexnow";

// 8 to 128 characters of a-z, A-Z, 0-9 and "-", as the protocol asks.
bool isValidKey(QByteArrayView key);
// 32 hexadecimal characters from libsodium's random source. Throws UserError when
// libsodium does not start.
QByteArray makeKey();

struct Key
{
    QByteArray key;
    QString file; // the key file in the program directory
    bool made = false; // made just now
};
// The key of the settings, its file written again when it is missing; a new key, written
// to its file and then to the settings, when the settings have none. Throws UserError when
// the settings' key is not valid or a file cannot be written.
Key ensureKey(const ProgramDir &dir);

// Writes the key's file into the program directory unless it is there; its path. Throws
// UserError when it cannot be written.
QString writeKeyFile(const ProgramDir &dir, const QByteArray &key);
// The key file's name beside the site's root: "<key>.txt".
QByteArray keyFileName(const QByteArray &key);
// Where the key is published unless told otherwise: the root of the site of `siteUrl`.
QByteArray defaultKeyLocation(const QByteArray &siteUrl, const QByteArray &key);

// The endpoints the settings name, separated by blanks or commas; the default when none.
QList<QByteArray> endpoints(const QString &settingsFile);

} // namespace IndexNowSettings
