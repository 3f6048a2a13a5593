/*
 * Reads the IndexNow section of a program directory's settings and looks after the key there.
 * ensureKey checks the stored key or makes one, and has writeKeyFile put it in a file; keyFileName
 * gives that file and the published address the same name.
 */
#include "IndexNowSettings.h"

#include "core/data/DataPaths.h"
#include "core/data/FileIO.h"
#include "core/data/IniFile.h"
#include "core/data/ProgramDir.h"
#include "core/data/UserError.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <sodium.h>

#include <algorithm>

bool IndexNowSettings::isValidKey(QByteArrayView key)
{
    // Plain ASCII ranges: no dot, slash or blank passes, so a valid key stands unchanged in a file
    // name and an address.
    return key.size() >= 8 && key.size() <= 128 && std::all_of(key.begin(), key.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
           });
}

QByteArray IndexNowSettings::makeKey()
{
    // A libsodium that is already running answers 1, so only a negative result is a failure.
    if (sodium_init() < 0)
        throw UserError(QStringLiteral("No IndexNow key can be made: libsodium did not start"));
    unsigned char bytes[16];
    randombytes_buf(bytes, sizeof bytes);
    // 16 bytes become 32 digits of 0-9 and a-f, which isValidKey accepts.
    return QByteArray(reinterpret_cast<const char *>(bytes), sizeof bytes).toHex();
}

QByteArray IndexNowSettings::keyFileName(const QByteArray &key)
{
    return key + ".txt";
}

IndexNowSettings::Key IndexNowSettings::ensureKey(const ProgramDir &dir)
{
    TIniFile settings(dir.path(DataPaths::Settings));
    Key result;
    result.key = settings.ReadString(Section, KeyName).trimmed();
    // Only an empty key leads to a new one; an invalid one stays in the settings for the user to
    // correct.
    if (!result.key.isEmpty() && !isValidKey(result.key))
        throw UserError(QStringLiteral("The IndexNow key in %1 (section %2, %3) is not valid: a key is 8 to 128 "
                                       "characters of a-z, A-Z, 0-9 and \"-\". Correct it, or remove it and Orvane "
                                       "makes a new one.")
                            .arg(settings.fileName(), QLatin1String(Section), QLatin1String(KeyName)));
    result.made = result.key.isEmpty();
    if (result.made)
        result.key = makeKey();
    // The file first: the settings never name a key whose file is not there.
    result.file = writeKeyFile(dir, result.key);
    if (result.made)
        settings.WriteString(Section, KeyName, result.key);
    return result;
}

QString IndexNowSettings::writeKeyFile(const ProgramDir &dir, const QByteArray &key)
{
    const QString folder = dir.path(Folder);
    const QString file = folder + u'/' + QString::fromLatin1(keyFileName(key));
    // A file already there is kept without a look at its content.
    if (!QFileInfo::exists(file)) {
        QDir().mkpath(folder);
        writeWholeFile(file, key);
    }
    return file;
}

QByteArray IndexNowSettings::defaultKeyLocation(const QByteArray &siteUrl, const QByteArray &key)
{
    const QUrl site = QUrl::fromEncoded(siteUrl);
    // The leading slash replaces the whole path: a site at /shop/ still gets /<key>.txt.
    return site.resolved(QUrl(QString::fromLatin1("/" + keyFileName(key)))).toEncoded();
}

QList<QByteArray> IndexNowSettings::endpoints(const QString &settingsFile)
{
    QByteArray value = TIniFile(settingsFile).ReadString(Section, EndpointsName);
    value.replace(',', ' ');
    // "a, b,,c" becomes "a b c". A blank setting splits into a single empty item, removed below so
    // that the default applies.
    QList<QByteArray> list = value.simplified().split(' ');
    list.removeAll(QByteArray());
    if (list.isEmpty())
        list.append(DefaultEndpoint);
    return list;
}
