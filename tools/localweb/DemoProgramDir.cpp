#include "DemoProgramDir.h"

#include "DemoWorld.h"
#include "crawler/QueryProfile.h"
#include "crawler/QueryProfileStore.h"
#include "data/DataPaths.h"
#include "data/FileIO.h"
#include "data/IniFile.h"
#include "data/ScrambledList.h"
#include "data/SessionStore.h"
#include "engines/DatabaseUpdate.h"

#include <QDir>

namespace {

using Listing = DemoWorld::Listing;

QByteArray crlfLines(const QList<QByteArray> &lines)
{
    QByteArray text;
    for (const QByteArray &line : lines)
        text += line + "\r\n";
    return text;
}

void writeBatchFile(const ProgramDir &dir, quint16 port)
{
    const QList<QByteArray> pages = DemoWorld::batchPages(port);
    const QByteArray origin = DemoWorld::originOf(port);
    const QByteArray network = DemoWorld::BatchNetwork;
    QByteArray text = "; The demo world's link network: one form that passes a link on to "
                      + QByteArray::number(pages.size()) + " pages.\r\n"
                      "[count]\r\ncount=" + QByteArray::number(pages.size()) + "\r\n\r\n[batchlist]\r\n";
    for (const QByteArray &page : pages)
        text += page + "=\r\n";
    text += "\r\n[batchsites]\r\n" + network + "=\r\n\r\n[" + network + "]\r\n"
            "site=" + origin + "/batch/\r\n"
            "title=title\r\nurl=url\r\nemail=email\r\ncatagory=category\r\ncattype=Cat1\r\n"
            "description=description\r\npagename=demo\r\n"
            "cgiur=" + origin + "/batch/add.cgi\r\n";
    writeWholeFile(dir.path(DataPaths::BatchFile), text);
    WriteScrambledList(pages, dir.path(QStringLiteral("data/") + QString::fromLatin1(network) + QStringLiteral(".vrk")));
}

void writeSessions(const ProgramDir &dir, quint16 port)
{
    TSessionStore store(dir);
    const QByteArray site = DemoWorld::originOf(port) + "/site/";
    const struct
    {
        QByteArray page, title, description;
        QList<QByteArray> keywords;
    } pages[] = {
        {"index.htm", "Harbour Bakery - bread baked by the sea",
         "A small bakery by the harbour: bread, cakes and pastries baked every morning.",
         {"bakery", "bread", "cakes", "pastries", "harbour"}},
        {"cakes.htm", "Cakes and pastries - Harbour Bakery", "Birthday cakes, tarts and pastries made to order.",
         {"cakes", "tarts", "pastries", "birthday cake"}},
    };
    QList<QByteArray> names;
    for (std::size_t i = 0; i < std::size(pages); ++i) {
        TSessionRecord s;
        s.name = DemoProgramDir::Sessions[i];
        s[SessionField::Url] = site + pages[i].page;
        s[SessionField::Title] = pages[i].title;
        s[SessionField::Description] = pages[i].description;
        s[SessionField::Email] = "ada@harbour-bakery.example";
        s[SessionField::Catagory] = "Business";
        s[SessionField::Name] = "Ada";
        s[SessionField::Last] = "Baker";
        s[SessionField::Company] = "Harbour Bakery";
        s[SessionField::Address1] = "Harbour Street 1";
        s[SessionField::City] = "Portwick";
        s[SessionField::State] = "Kent";
        s[SessionField::Zip] = "PW1 1AB";
        s[SessionField::Country] = "United Kingdom";
        s[SessionField::Phone] = "+44 1234 567890";
        s[SessionField::Fax] = "+44 1234 567891";
        s[SessionField::Address2] = "The Old Quay";
        for (qsizetype k = 0; k < pages[i].keywords.size(); ++k)
            s[sessionKeyword(int(k) + 1)] = pages[i].keywords[k];
        store.WriteSession(s);
        names << s.name;
    }
    store.SaveList(names);
}

void writeCrawlerProfile(const ProgramDir &dir)
{
    const QString settings = dir.path(DataPaths::Settings);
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

} // namespace

void DemoProgramDir::prepare(const ProgramDir &dir, quint16 port)
{
    QDir().mkpath(dir.path(DataPaths::CustomDatabaseFolder));
    writeWholeFile(dir.path(QString::fromLatin1(CustomDatabase)),
                   crlfLines(DemoWorld::recordLines({Listing::SearchEngine, Listing::Classified}, port)));
    WriteScrambledList(DemoWorld::recordLines({Listing::SearchEngine}, port), dir.path(DataPaths::SearchEngineDatabase));
    WriteScrambledList(DemoWorld::recordLines({Listing::Classified}, port), dir.path(DataPaths::ClassifiedsDatabase));
    writeBatchFile(dir, port);
    writeSessions(dir, port);

    TIniFile::Batch settings{TIniFile(dir.path(DataPaths::Settings))};
    settings.WriteString(CrawlerSettings::Section, CrawlerSettings::ServiceKey, DemoWorld::searchServiceOf(port));
    settings.WriteString(DatabaseUpdate::Section, DatabaseUpdate::HostKey, DemoWorld::originOf(port));
    settings.commit();
    writeCrawlerProfile(dir);
}
