// The deep-promote spider's rules on addresses and names, without a walk: the base name
// and site root of a start page, how a link is made absolute and cut, which links are
// queued, and the numbers that name the sessions of a walk.

#include "core/data/AddressSplit.h"
#include "core/data/NameNumbers.h"
#include "core/sessions/SiteLinks.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

TEST(SpiderRules, BaseNamesAndSiteRoots)
{
    const struct
    {
        QByteArray address, base, root;
    } cases[] = {
        {"http://www.example.com/", "example", "www.example.com/"},
        {"http://localhost/dir", "", "localhost/dir"},
        {"http://shop.example.com/dir/page.htm", "shop", "shop.example.com/dir"},
        {"http://shop.example.com/dir/sub/page.htm", "shop", "shop.example.com/dir/sub"},
        {"http://shop.example.com/page.htm", "shop", "shop.example.com"},
        {"http://shop.example.com", "shop", "shop.example.com"},
        {"http://127.0.0.1:8080/dir/page.htm", "127", "127.0.0.1:8080/dir"},
        {"HTTP://Shop.Example.COM/Dir/page.htm", "Shop", "shop.example.com/Dir"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(hostBaseName(c.address), c.base) << c.address.constData();
        EXPECT_EQ(SiteLinks::siteRootOf(c.address), c.root) << c.address.constData();
    }
}

TEST(SpiderRules, LinksAreMadeAbsoluteAndCut)
{
    const struct
    {
        QByteArray link, page, absolute;
    } cases[] = {
        {"x.htm", "http://h.example/dir/sub/page.htm", "http://h.example/dir/sub/x.htm"},
        {"x.htm", "http://h.example/page.htm", "http://h.example/x.htm"},
        {"x.htm", "http://h.example/dir", "http://h.example/dir/x.htm"},
        {"../x.htm", "http://h.example/dir/page.htm", "http://h.example/x.htm"},
        {"./x.htm", "http://h.example/dir/page.htm", "http://h.example/x.htm"},
        {"/dir/index.html", "http://h.example/", "http://h.example/dir"},
        {"/dir/default.asp", "http://h.example/", "http://h.example/dir"},
        {"http://other.example/a/", "http://h.example/", "http://other.example/a"},
        {"x.htm target=_top", "http://h.example/", "http://h.example/x.htm"},
        {"/", "http://h.example/", ""},
        {"...", "http://h.example/", ""},
        {"a", "http://h.example/", "a"},
        {"/x.htm", "http://127.0.0.1:81/a.htm", "http://127.0.0.1:81/x.htm"},
        {"x.htm", "https://h.example/a/b.htm", "https://h.example/a/x.htm"},
        // Scheme and host in any case are one site; the path keeps its case.
        {"HTTP://H.Example/Dir/", "http://h.example/", "http://h.example/Dir"},
        {"Https://User:PW@H.EXAMPLE:81/A.htm", "http://h.example/", "https://User:PW@h.example:81/A.htm"},
        {"x.htm", "HTTP://H.EXAMPLE/dir/p.htm", "http://h.example/dir/x.htm"},
        // Other schemes stay as written, and the NUL of a link is encoded.
        {"file://h.example/dir/a.htm", "http://h.example/dir/", "file://h.example/dir/a.htm"},
        {"telnet:h.example/dir", "http://h.example/dir/", "telnet:h.example/dir"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SiteLinks::absoluteLink(c.link, c.page), c.absolute)
            << c.link.constData() << " on " << c.page.constData();
}

TEST(SpiderRules, LinksOutsideTheSiteOrFilteredAreNotQueued)
{
    const QByteArray start = "http://h.example/dir/page.htm";
    const QByteArray inside = "http://h.example/dir/";
    const struct
    {
        QByteArray link;
        bool accepted;
    } cases[] = {
        {inside + "a.htm", true},
        {"http://h.example/dir", true},
        {"http://h.example:80/dir/sub/a.htm", true},
        {"http://H.Example/dir/a.htm", true}, // a host in any case is one host
        {"http://h.example/other.htm", false},
        {"http://h.example/Dir/a.htm", false}, // the path keeps its case
        {"http://h.example/directory/a.htm", false},
        {inside + QByteArray(99 - inside.size(), 'x'), true},
        {inside + QByteArray(100 - inside.size(), 'x'), false},
        // Another scheme, port or host is another site, wherever the root's text stands.
        {"https://h.example/dir/a.htm", false},
        {"http://h.example:8080/dir/a.htm", false},
        {"http://h.example.evil.test/dir/a.htm", false},
        {"http://evil.test/h.example/dir/a.htm", false},
        {"file://h.example/dir/a.htm", false},
        {"gopher://h.example/dir/a.htm", false},
        {"dict://h.example/dir/a.htm", false},
        {"ldap://h.example/dir/a.htm", false},
        {"telnet:h.example/dir/a.htm", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SiteLinks::acceptedLink(c.link, start), c.accepted) << c.link.constData();
    for (const char *word :
         {"javascript:x", "a#b",   "a>b",   "a<b",   "mailto:x", "a@b", "a=b",   "a.cgi", "a.PL",  "a.gif",
          "a.jpg",        "a.exe", "a.tar", "a.zip", "a.rar",    "a?b", "ftp:x", "a;b",   "a.vrx", "a.qmf"})
        EXPECT_FALSE(SiteLinks::acceptedLink(inside + word, start)) << word;
    // A start page at the root takes the whole site; one named like a folder, that folder.
    EXPECT_TRUE(SiteLinks::acceptedLink("http://h.example/any/a.htm", "http://h.example/"));
    EXPECT_TRUE(SiteLinks::acceptedLink("http://h.example/any/a.htm", "http://h.example/index.htm"));
    EXPECT_FALSE(SiteLinks::acceptedLink("http://h.example/any/a.htm", "http://h.example/dir"));
}

TEST(SpiderRules, SessionNamesAvoidEveryNameThatHoldsThem)
{
    NameNumbers names("example");
    names.addAll({"example1", "myexample2", "Example10"});
    EXPECT_EQ(names.firstFree(1), 3);
    names.add("EXAMPLE3");
    EXPECT_EQ(names.firstFree(1), 4);
    // An empty base numbers plainly; a number is taken wherever its digits stand.
    NameNumbers plain{QByteArray()};
    plain.addAll({"site12", "x3"});
    EXPECT_EQ(plain.firstFree(1), 4);
    EXPECT_FALSE(plain.taken(0));
}
