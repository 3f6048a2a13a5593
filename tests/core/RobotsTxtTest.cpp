// robots.txt as RFC 9309 reads it: the group of the crawler's token, else "*"; the longest
// match decides, Allow wins a tie; "*" and "$".

#include "core/net/RobotsTxt.h"

#include <gtest/gtest.h>

TEST(RobotsTxt, TheCrawlersGroupAndTheLongestRuleDecide)
{
    const RobotsTxt robots = RobotsTxt::parse("# a comment\r\n"
                                              "User-agent: *\r\nDisallow: /\r\n\r\n"
                                              "User-agent: googlebot\r\nUser-Agent: ORVANE/1.0\r\n"
                                              "Disallow: /private/ # no\r\nAllow: /private/open\r\n"
                                              "Disallow: /*.pdf$\r\nDisallow: /tmp\r\nAllow: /tmp\r\n"
                                              "Sitemap: /sitemap.xml\r\nDisallow:\r\n"
                                              "user-agent: orvane\r\ndisallow: /cgi-bin/\r\n");
    const struct
    {
        const char *path;
        bool allowed;
    } cases[] = {
        {"/", true},
        {"/index.htm", true},
        {"/private/", false},
        {"/private/x.htm", false},
        {"/private/open.htm", true}, // the longer Allow
        {"/doc.pdf", false},
        {"/doc.pdf?x=1", true}, // "$" ends the path
        {"/a/b/doc.pdf", false},
        {"/tmp/x", true}, // a tie: Allow wins
        {"/cgi-bin/add.cgi", false}, // the second group of the same token joins the first
        {"/robots.txt", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(robots.allows(c.path), c.allowed) << c.path;
}

TEST(RobotsTxt, WithoutAGroupOfItsOwnTheCrawlerFollowsTheStarGroup)
{
    const RobotsTxt star = RobotsTxt::parse("User-agent: other\nDisallow: /\n\nUser-agent: *\nDisallow: /no\n");
    EXPECT_TRUE(star.allows("/yes"));
    EXPECT_FALSE(star.allows("/no/page"));
    EXPECT_TRUE(RobotsTxt::parse("Disallow: /\n").allows("/x")); // a rule outside any group
    EXPECT_TRUE(RobotsTxt().allows("/anything"));
    EXPECT_FALSE(RobotsTxt::allowingNothing().allows("/"));
    EXPECT_TRUE(RobotsTxt::allowingNothing().allows("/robots.txt"));
    // A pattern of many stars against a long path is decided at once.
    const RobotsTxt stars = RobotsTxt::parse("User-agent: *\nDisallow: /" + QByteArray(500, '*') + "x$\n");
    EXPECT_TRUE(stars.allows("/" + QByteArray(5000, 'a')));
    EXPECT_FALSE(stars.allows("/" + QByteArray(5000, 'a') + 'x'));
    // Pieces between stars that never come in order cost a search each, however long.
    const RobotsTxt pieces = RobotsTxt::parse("User-agent: *\nDisallow: /*" + QByteArray(100000, 'a') + "b\n");
    EXPECT_TRUE(pieces.allows("/" + QByteArray(200000, 'a')));
}

// A path is compared however it is percent-encoded, and a byte order mark hides no group.
TEST(RobotsTxt, PathsCompareWhateverTheirEncoding)
{
    const RobotsTxt robots = RobotsTxt::parse("\xEF\xBB\xBFUser-agent: *\nDisallow: /%E3%83%84\n"
                                              "Disallow: /\xC3\xBC\nDisallow: /%7Ea\nDisallow: /%c3%a4\n");
    for (const QByteArray &path : {QByteArray("/\xE3\x83\x84"), QByteArray("/%C3%BC"), QByteArray("/~a"),
                                   QByteArray("/%C3%A4"), QByteArray("/%e3%83%84/x")})
        EXPECT_FALSE(robots.allows(path)) << path.constData();
    EXPECT_TRUE(robots.allows("/%E3%83"));
}
