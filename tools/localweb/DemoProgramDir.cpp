/*
 * Rewrites a program directory so that its databases, sessions, settings and crawler profile point
 * at the demo world on one port, and later gives the directory's certificate to a running world.
 * prepare() runs checkFresh() before any of its writes, then writes the data files and the
 * certificate, and after them the settings and the crawler profile. serveTls() reads back the two
 * PEM files that prepare() wrote. Addresses and page texts come from DemoWorld's static functions,
 * so the files match what the world serves.
 */
#include "DemoProgramDir.h"

#include "DemoCertificate.h"
#include "DemoWorld.h"
#include "core/crawler/QueryProfile.h"
#include "core/crawler/QueryProfileStore.h"
#include "core/data/DataPaths.h"
#include "core/data/FileIO.h"
#include "core/data/IniFile.h"
#include "core/data/ScrambledList.h"
#include "core/data/SessionStore.h"
#include "core/data/TextLines.h"
#include "core/data/UserError.h"
#include "core/engines/DatabaseUpdate.h"
#include "core/indexing/IndexNowSettings.h"
#include "core/net/TrustedCertificates.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QSslCertificate>
#include <QSslKey>

#include <algorithm>

namespace {

using Listing = DemoWorld::Listing;

// Describes one link network to the batch file: its page addresses, its name, and a section of
// that name with the form's address and field names. The field names and Cat1 must match the form
// that DemoWorld::route() serves under /batch/. The same pages also go into a scrambled list named
// after the network.
void writeBatchFile(const ProgramDir &dir, quint16 port)
{
    const QList<QByteArray> pages = DemoWorld::batchPages(port);
    const QByteArray origin = DemoWorld::originOf(port);
    const QByteArray network = DemoWorld::BatchNetwork;
    QByteArray text = "; The demo world's link network: one form that passes a link on to "
                      + QByteArray::number(pages.size())
                      + " pages.\r\n"
                        "[count]\r\ncount="
                      + QByteArray::number(pages.size()) + "\r\n\r\n[batchlist]\r\n";
    // Each address is a key with an empty value.
    for (const QByteArray &page : pages)
        text += page + "=\r\n";
    text += "\r\n[batchsites]\r\n" + network + "=\r\n\r\n[" + network
            + "]\r\n"
              "site="
            + origin
            + "/batch/\r\n"
              "title=title\r\nurl=url\r\nemail=email\r\ncatagory=category\r\ncattype=Cat1\r\n"
              "description=description\r\npagename=demo\r\n"
              "cgiur="
            + origin + "/batch/add.cgi\r\n";
    writeWholeFile(dir.path(DataPaths::BatchFile), text);
    WriteScrambledList(pages,
                       dir.path(QStringLiteral("data/") + QString::fromLatin1(network) + QStringLiteral(".vrk")));
}

// The sessions describe the bakery's pages of the same file names.
void writeSessions(const ProgramDir &dir, quint16 port)
{
    TSessionStore store(dir);
    const QByteArray site = DemoWorld::originOf(port) + "/site/";
    const std::pair<const char *, const char *> sessions[] = {{DemoProgramDir::Sessions[0], "index.htm"},
                                                              {DemoProgramDir::Sessions[1], "cakes.htm"}};
    QList<QByteArray> names;
    for (const auto &[name, file] : sessions) {
        // Both file names must stay in DemoWorld::bakery(), because the iterator found here is
        // dereferenced as it is.
        const auto page =
            std::find_if(DemoWorld::bakery().begin(), DemoWorld::bakery().end(),
                         [file = file](const DemoWorld::BakeryPage &p) { return qstrcmp(p.file, file) == 0; });
        TSessionRecord s;
        s.name = name;
        s[SessionField::Url] = site + page->file;
        s[SessionField::Title] = page->title;
        s[SessionField::Description] = page->description;
        s[SessionField::Email] = "ada@harbour-bakery.example";
        s[SessionField::Catagory] = "Business";
        s[SessionField::Name] = "Ada";
        s[SessionField::Last] = "Baker";
        s[SessionField::Company] = "Harbour Bakery";
        s[SessionField::Address1] = "Harbour Street 1";
        s[SessionField::Address2] = "The Old Quay";
        s[SessionField::City] = "Portwick";
        s[SessionField::State] = "Kent";
        s[SessionField::Zip] = "PW1 1AB";
        s[SessionField::Country] = "United Kingdom";
        s[SessionField::Phone] = "+44 1234 567890";
        s[SessionField::Fax] = "+44 1234 567891";
        const QList<QByteArray> keywords = QByteArray(page->keywords).split(',');
        // sessionKeyword() is asked from 1 up, at most to 16: the four keywords of cakes.htm fill
        // 1 to 4, trimmed of the blank after each comma.
        for (qsizetype k = 0; k < keywords.size() && k < 16; ++k)
            s[sessionKeyword(int(k) + 1)] = keywords[k].trimmed();
        store.WriteSession(s);
        names << s.name;
    }
    // Saved after the records, so the list names sessions that have been written.
    store.SaveList(names);
}

// Only a program directory made from the template, and not yet used for sites of its
// own, becomes a demo one: preparing replaces its databases, sessions and settings.
void checkFresh(const ProgramDir &dir)
{
    const QString settings = dir.path(DataPaths::Settings);
    if (!QFileInfo::exists(dir.path(DataPaths::CategoryFile)) || !QFileInfo::exists(settings))
        throw UserError(dir.root() + QStringLiteral(" is not a program directory made from the template"));
    // Any recorded port marks a demo directory, whose sessions are then no obstacle. The value is
    // not compared, so it can be prepared again for another port.
    const bool demo = !TIniFile(settings).ReadString(DemoProgramDir::Section, DemoProgramDir::PortKey).isEmpty();
    if (!demo && !TSessionStore(dir).LoadList().isEmpty())
        throw UserError(dir.root()
                        + QStringLiteral(" holds sessions of its own; only a fresh program directory "
                                         "is turned into a demo one"));
}

void writeCrawlerProfile(const ProgramDir &dir)
{
    const QString settings = dir.path(DataPaths::Settings);
    // Keeps the hosts the settings tell the crawler to ignore and replaces the term lists.
    // prepare() calls this after committing the settings, so they are read as it leaves them.
    QueryProfile profile = QueryProfile::initial(CrawlerSettings::ignoredHosts(settings));
    profile.terms1 = {"free+for+all", "ffa"};
    profile.terms2 = {"links"};
    profile.bonus1 = {"add+url"};
    profile.bonus2 = {"submit"};
    QueryProfileStore store;
    store.open(dir.path(DataPaths::QueryProfiles));
    store.put("default", profile);
    store.write();
}

// The key is its owner's from before a byte of it is written, also over a file that others
// could read.
void writeOwnerOnly(const QString &path, const QByteArray &bytes)
{
    // QSaveFile writes to a temporary file that replaces the path only at commit(), so a failure
    // leaves an older file as it was. The conditions run from left to right: the permissions must
    // be set before the write.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || file.write(bytes) != bytes.size() || !file.commit())
        throw UserError(PlatformMessages::cannotCreateFile(path));
}

void writeCertificate(const ProgramDir &dir)
{
    // Made before either file is written, so a failure in OpenSSL leaves an earlier pair in place.
    const DemoCertificate::Pem pem = DemoCertificate::make();
    writeOwnerOnly(dir.path(QString::fromLatin1(DemoProgramDir::KeyFile)), pem.privateKey);
    writeWholeFile(dir.path(QString::fromLatin1(DemoProgramDir::CertificateFile)), pem.certificate);
}

} // namespace

bool DemoProgramDir::serveTls(DemoWorld &world, const ProgramDir &dir)
{
    const QString certificatePath = dir.path(QString::fromLatin1(CertificateFile));
    const QString keyPath = dir.path(QString::fromLatin1(KeyFile));
    // Only a directory with neither file counts as one without https. With just one of them
    // missing the code goes on to the reads below, instead of quietly falling back to plain http.
    if (!QFileInfo::exists(certificatePath) && !QFileInfo::exists(keyPath))
        return false;
    constexpr qint64 MaxPemBytes = 64 * 1024;
    const QList<QSslCertificate> certificates =
        QSslCertificate::fromData(readWholeFile(certificatePath, MaxPemBytes), QSsl::Pem);
    if (certificates.isEmpty())
        throw UserError(QStringLiteral("%1 holds no certificate").arg(certificatePath));
    // The algorithm must agree with the key that DemoCertificate::make() creates: a PEM of another
    // key type gives a null key.
    const QSslKey key(readWholeFile(keyPath, MaxPemBytes), QSsl::Ec, QSsl::Pem, QSsl::PrivateKey);
    if (key.isNull())
        throw UserError(QStringLiteral("%1 holds no EC private key").arg(keyPath));
    world.setTls(certificates.first(), key);
    return true;
}

void DemoProgramDir::prepare(const ProgramDir &dir, quint16 port)
{
    checkFresh(dir);
    QDir().mkpath(dir.path(DataPaths::CustomDatabaseFolder));
    // The custom database lists both kinds together; the two scrambled ones below hold 10 search
    // engines and 17 classifieds. The Update targets are left out of all three, so they arrive
    // only with the world's database update.
    writeTextLines(DemoWorld::recordLines({Listing::SearchEngine, Listing::Classified}, port),
                   dir.path(QString::fromLatin1(CustomDatabase)));
    WriteScrambledList(DemoWorld::recordLines({Listing::SearchEngine}, port),
                       dir.path(DataPaths::SearchEngineDatabase));
    WriteScrambledList(DemoWorld::recordLines({Listing::Classified}, port), dir.path(DataPaths::ClassifiedsDatabase));
    writeBatchFile(dir, port);
    writeSessions(dir, port);
    writeCertificate(dir);

    TIniFile::Batch settings{TIniFile(dir.path(DataPaths::Settings))};
    settings.WriteString(CrawlerSettings::Section, CrawlerSettings::ServiceKey, DemoWorld::searchServiceOf(port));
    settings.WriteString(DatabaseUpdate::Section, DatabaseUpdate::HostKey, DemoWorld::originOf(port));
    settings.WriteString(IndexNowSettings::Section, IndexNowSettings::EndpointsName,
                         DemoWorld::indexNowEndpointOf(port));
    settings.WriteString(Section, PortKey, QByteArray::number(port));
    // A bare file name, as writeCertificate() puts the file at the root of the program directory.
    settings.WriteString(TrustedCertificates::Section, TrustedCertificates::Key, CertificateFile);
    // Must come before writeCrawlerProfile(), which reads the same settings file.
    settings.commit();
    writeCrawlerProfile(dir);
}
