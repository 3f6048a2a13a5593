// The settings of rkd.ini: their checks, and the file written as it was but for the lines
// that changed.

#include "core/data/DataPaths.h"
#include "core/settings/SettingsFile.h"
#include "support/CliRun.h"
#include "support/ProgramDirFixture.h"
#include "localweb/DemoCertificate.h"

#include <gtest/gtest.h>

namespace {

// The tests compare and pass on the address of what this returns, as in
// &setting("Spider.PagesInFlight"), so it must be a reference to the catalogue's own entry: a copy
// would have another address and match nothing. A wrong name is reported with its text.
const SettingsCatalog::Setting &setting(const char *name)
{
    const SettingsCatalog::Setting *found = SettingsCatalog::find(name);
    EXPECT_TRUE(found) << name;
    return *found;
}

} // namespace

// Each row goes through problemWith, which returns the text of a problem, or no value when the
// setting takes the value. The third argument is the directory from which a relative certificate
// path is resolved.
TEST(SettingsCatalog, EachValueIsCheckedByItsKind)
{
    ProgramDirFixture fx;
    fx.write(QStringLiteral("certs/own.pem"), DemoCertificate::make().certificate);
    // A PEM file that can be read but holds a private key in place of a certificate. With
    // broken.pem, whose markers are right but whose content is not base64, it shows that a file's
    // being there is not enough: a certificate must come out of it.
    fx.write(QStringLiteral("certs/key-only.pem"), DemoCertificate::make().privateKey);
    fx.write(QStringLiteral("certs/broken.pem"),
             "-----BEGIN CERTIFICATE-----\nnot base64\n-----END CERTIFICATE-----\n");
    // The rows stand on both sides of each limit. Pages in flight run from 1 to 32, so 32 passes
    // while 0 and 33 fail, and "+4" fails for its sign although 4 is in range. For MaxPages 0 is a
    // valid value. Names are found in any case ("spider.pagesinflight"), and a search kind is
    // taken in any case with spaces around it.
    const struct
    {
        const char *name;
        QByteArray value;
        bool ok;
    } cases[] = {
        {"Crawler.SearchService", "https://searx.example:8888", true},
        {"Crawler.SearchService", "ftp://searx.example", false},
        {"Crawler.SearchService", "http://", false},
        {"Crawler.SearchService", "searx.example", false},
        {"Crawler.SearchService", "https://example.org/searxng/", true}, // an instance under a path
        {"Crawler.SearchService", "https://example.org/searxng?x=1", false},
        {"Crawler.SearchKind", " SearXNG ", true},
        {"Crawler.SearchKind", "classic", true},
        {"Crawler.SearchKind", "google", false},
        {"Update.Host", "http://update.example/with space", false},
        {"spider.pagesinflight", "32", true},
        {"Spider.PagesInFlight", "0", false},
        {"Spider.PagesInFlight", "33", false},
        {"Spider.PagesInFlight", "+4", false},
        {"Spider.MaxPages", "0", true},
        {"Spider.MaxPages", "-1", false},
        {"Spider.ObeyRobots", "0", true},
        {"Spider.ObeyRobots", "yes", false},
        {"IndexNow.Key", "", true},
        {"IndexNow.Key", "abcd-1234", true},
        {"IndexNow.Key", "short", false},
        {"IndexNow.Key", "not/a/key/at/all", false},
        {"IndexNow.Endpoints", "https://a.example/indexnow, http://b.example/x", true},
        {"IndexNow.Endpoints", "https://a.example/indexnow gopher://b.example/", false},
        {"CrawlerIgnore", "linkexchange  ffa.example.net", true},
        {"CrawlerIgnore", "a=b", false},
        {"HostAlias", "ffa.example=links.example", true},
        {"HostAlias", "ffa.example=", false},
        {"HostAlias", "ffa.example", false},
        {"Net.TrustedCertificates", "", true},
        {"Net.TrustedCertificates", "certs/own.pem", true}, // in the program directory
        {"Net.TrustedCertificates", fx.path(QStringLiteral("certs/own.pem")).toUtf8(), true},
        {"Net.TrustedCertificates", "certs/none.pem", false},
        {"Net.TrustedCertificates", "certs", false},
        {"Net.TrustedCertificates", "certs/key-only.pem", false},
        {"Net.TrustedCertificates", "certs/broken.pem", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(!SettingsCatalog::problemWith(setting(c.name), c.value, fx.dir()).has_value(), c.ok)
            << c.name << " " << c.value.constData();
    // The value was relative, yet the message gives the full path, so the user sees which file was
    // read.
    EXPECT_EQ(*SettingsCatalog::problemWith(setting("Net.TrustedCertificates"), "certs/key-only.pem", fx.dir()),
              fx.path(QStringLiteral("certs/key-only.pem"))
                  + QStringLiteral(" holds no certificate: a PEM file of certificates, each between "
                                   "\"-----BEGIN CERTIFICATE-----\" and \"-----END CERTIFICATE-----\", is needed"));
    EXPECT_EQ(SettingsCatalog::find("Spider.Nothing"), nullptr);
    // The directory can be left out for a setting that names no file.
    EXPECT_EQ(*SettingsCatalog::problemWith(setting("Spider.PagesInFlight"), "99"),
              QStringLiteral("Pages in flight must be a whole number from 1 to 32, not '99'"));
}

// A file edited by hand: line ends of its own, comments, a key and a section Orvane does
// not know, a comment inside a list.
TEST(SettingsFile, OnlyTheLinesOfTheChangedValuesChange)
{
    ProgramDirFixture fx;
    const QString path = fx.path(DataPaths::Settings.toString());
    fx.write(DataPaths::Settings.toString(), "; mine\n"
                                             "[Spider]\n"
                                             "PagesInFlight = 4 ; four\n"
                                             "Colour=blue\n"
                                             "\n"
                                             "; the hosts I skip\n"
                                             "[CrawlerIgnore]\n"
                                             "1 = old\n"
                                             "; keep this\n"
                                             "2=older\n"
                                             "3=\n"
                                             "\n"
                                             "[Mine]\n"
                                             "x=1\n");
    SettingsFile file(path);
    file.load();
    // A semicolon after a value does not start a comment: the text after the equals sign is the
    // value, less the spaces around it.
    EXPECT_EQ(file.loaded(setting("Spider.PagesInFlight")), "4 ; four");
    // The file has no MaxPages line, so the default is what counts as loaded.
    EXPECT_EQ(file.loaded(setting("Spider.MaxPages")), "10000");
    // A list is one numbered line for each entry, read as one value joined by single spaces. The
    // empty "3=" adds nothing to it.
    EXPECT_EQ(file.loaded(setting("CrawlerIgnore")), "old older");
    // The list goes from "old older" to "old newer newest". The entry that stays keeps its line,
    // spacing included, "2=older" goes, and the new entries are numbered after the highest number
    // left: "3=" stands, so they become 4 and 5. The double space between "old" and "newer" makes
    // no empty entry.
    file.apply({{&setting("Spider.PagesInFlight"), "8"},
                {&setting("CrawlerIgnore"), "old  newer newest"},
                {&setting("Update.Host"), "https://updates.example"},
                {&setting("Spider.MaxPages"), "500"},
                // What a missing key reads as already: nothing to write.
                {&setting("Spider.ObeyRobots"), "1"}});
    // A changed single value has its whole line rewritten, so "; four" goes with the old value.
    // MaxPages, new to a section that exists, goes below that section's last key and before the
    // blank line, while the missing [Update] section is added at the end after a blank line.
    EXPECT_EQ(fx.read(DataPaths::Settings.toString()), "; mine\n"
                                                       "[Spider]\n"
                                                       "PagesInFlight=8\n"
                                                       "Colour=blue\n"
                                                       "MaxPages=500\n"
                                                       "\n"
                                                       "; the hosts I skip\n"
                                                       "[CrawlerIgnore]\n"
                                                       "1 = old\n"
                                                       "; keep this\n"
                                                       "3=\n"
                                                       "4=newer\n"
                                                       "5=newest\n"
                                                       "\n"
                                                       "[Mine]\n"
                                                       "x=1\n"
                                                       "\n"
                                                       "[Update]\n"
                                                       "Host=https://updates.example\n");
    // After apply the object holds the new values as loaded, without another load().
    EXPECT_EQ(file.loaded(setting("Update.Host")), "https://updates.example");
}

TEST(SettingsFile, AValueChangedInTheFileMeanwhileIsFoundAndOthersAreKept)
{
    ProgramDirFixture fx;
    const QString path = fx.path(DataPaths::Settings.toString());
    // Line ends are CRLF here, so that the last check can show that added lines take the file's
    // own.
    fx.write(DataPaths::Settings.toString(), "[Spider]\r\nPagesInFlight=4\r\nMaxPages=100\r\n");
    SettingsFile file(path);
    file.load();
    EXPECT_TRUE(file.changedSettings().isEmpty());
    fx.write(DataPaths::Settings.toString(), "[Spider]\r\nPagesInFlight=6\r\nMaxPages=5\r\n");
    // The comparison is with the values load() saw, 4 and 100. The list is compared in order, so
    // PagesInFlight must come before MaxPages.
    EXPECT_EQ(file.changedSettings(),
              (QList<const SettingsCatalog::Setting *>{&setting("Spider.PagesInFlight"), &setting("Spider.MaxPages")}));
    const QList<SettingsFile::Change> mine{{&setting("Spider.PagesInFlight"), "8"},
                                           {&setting("Submit.LiveForms"), "0"}};
    // Of the settings about to be written, those that differ in the file since load() come back
    // with the file's value. PagesInFlight went from 4 to 6 and is returned as "6", not as the "8"
    // wanted here. LiveForms is as it was, and MaxPages did change but is not among those asked
    // about.
    const QList<SettingsFile::Change> theirs = file.changedInFile(mine);
    ASSERT_EQ(theirs.size(), 1);
    EXPECT_EQ(theirs[0].setting, &setting("Spider.PagesInFlight"));
    EXPECT_EQ(theirs[0].value, "6");
    // Only what is applied is written: the hand-made values stay.
    file.apply({mine[1]});
    // The object loaded 4 and 100, yet 6 and 5 remain: apply puts its change into the file as it
    // is now, not as it was loaded.
    EXPECT_EQ(fx.read(DataPaths::Settings.toString()),
              "[Spider]\r\nPagesInFlight=6\r\nMaxPages=5\r\n\r\n[Submit]\r\nLiveForms=0\r\n");
}

TEST(CliSettings, ListsEverySettingAndSetsOneWithTheSameChecks)
{
    ProgramDirFixture fx;
    fx.copyTemplate();
    const QByteArray before = fx.read(DataPaths::Settings.toString());
    CliResult r = runCli(fx, {QStringLiteral("settings")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The line breaks on both sides make this match a whole line, so a longer name or value cannot
    // pass for it.
    EXPECT_TRUE(r.out.contains("\nSpider.PagesInFlight=4\n")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("\nHostAlias=ffa.example.net=links.example.net www.ffa.example.net=www.links."
                               "example.net\n"))
        << r.out.toStdString();
    // One line for each setting: a list value such as HostAlias is joined on a single line, and
    // nothing else may go to the standard output.
    EXPECT_EQ(r.out.count('\n'), qsizetype(SettingsCatalog::all().size()));

    const struct
    {
        QStringList args;
        const char *says;
    } refused[] = {
        {{QStringLiteral("settings"), QStringLiteral("Spider.PagesInFlight"), QStringLiteral("99")},
         "Pages in flight must be a whole number from 1 to 32, not '99'"},
        {{QStringLiteral("settings"), QStringLiteral("Update.Host"), QStringLiteral("ftp://x")},
         "is not an http or https address with a host"},
        {{QStringLiteral("settings"), QStringLiteral("Nowhere.Key"), QStringLiteral("1")},
         "there is no setting named 'Nowhere.Key'"},
        {{QStringLiteral("settings"), QStringLiteral("Spider.MaxPages")}, "needs a value"},
    };
    // A refusal exits with 2 and gives its reason on the error output. The rows cover a number out
    // of range, a wrong scheme, an unknown name and a name without a value.
    for (const auto &w : refused) {
        r = runCli(fx, w.args);
        EXPECT_EQ(r.exitCode, 2) << w.says;
        EXPECT_TRUE(r.err.contains(w.says)) << r.err.toStdString();
    }
    // Compared after all the refusals, so a single one that wrote to the file would show here.
    EXPECT_EQ(fx.read(DataPaths::Settings.toString()), before);

    // Further arguments are further entries of the list, joined by a space into one value.
    r = runCli(fx, {QStringLiteral("settings"), QStringLiteral("CrawlerIgnore"), QStringLiteral("a.example"),
                    QStringLiteral("b.example")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "CrawlerIgnore=a.example b.example (in force at the next start)\n");
    const QByteArray after = fx.read(DataPaths::Settings.toString());
    // None of the template's entries is in the new list, so their lines are all gone and the
    // numbers begin at 1 again. The blank line and the comment that follow the section keep their
    // place.
    EXPECT_TRUE(after.contains("[CrawlerIgnore]\n1=a.example\n2=b.example\n\n; The deep-promote spider"))
        << after.constData();
    // What stands before the first old entry must be the same byte for byte.
    EXPECT_TRUE(after.startsWith(before.left(before.indexOf("1=linkexchange"))));

    // A value of the file that Orvane does not take is listed as it stands, with why; a file
    // of trusted certificates that cannot be used is only warned of by the other verbs.
    fx.write(DataPaths::Settings.toString(), "[Crawler]\nSearchKind=searx\n[Net]\nTrustedCertificates=gone.pem\n");
    r = runCli(fx, {QStringLiteral("settings")});
    // Listing a bad value that is already in the file is no failure, unlike setting one, which
    // exits with 2. The reason goes to the error output, so the list itself stays one setting to a
    // line.
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.contains("\nCrawler.SearchKind=searx\n")) << r.out.toStdString();
    EXPECT_TRUE(r.err.contains("Crawler.SearchKind: Search kind is classic or searxng, not 'searx'"))
        << r.err.toStdString();
    fx.write(QStringLiteral("p.txt"), "terms1=ffa\n");
    r = runCli(fx,
               {QStringLiteral("profile"), QStringLiteral("import"), QStringLiteral("mine"), QStringLiteral("p.txt")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The import still succeeds with exit code 0: the missing gone.pem gives a warning and does
    // not stop a verb that can do its work.
    EXPECT_TRUE(r.err.contains("warning: The certificates that the settings trust")) << r.err.toStdString();
}
