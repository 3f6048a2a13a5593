#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

// A site's robots.txt, read as RFC 9309 reads it: the rules of the groups that name the
// crawler's product token (without regard to case), else those of the groups for "*";
// the longest matching rule decides, an Allow wins over a Disallow of the same length,
// "*" stands for any run of characters and a "$" at the end for the end of the path.
class RobotsTxt
{
public:
    // The product token Orvane's walk names itself by.
    static constexpr QByteArrayView ProductToken = "Orvane";
    // How much of a robots.txt is read; the rest is ignored, as the RFC allows.
    static constexpr qsizetype MaxBytes = 500 * 1024;
    // The rules kept of the groups that apply; a file of more rules than any site needs
    // must not make every address cost more.
    static constexpr qsizetype MaxRules = 5000;

    // Everything is allowed (no robots.txt, or one that answered 4xx).
    RobotsTxt() = default;
    // Nothing is allowed (a robots.txt that answered 5xx or 429, or not at all).
    static RobotsTxt allowingNothing();
    static RobotsTxt parse(QByteArrayView text, QByteArrayView productToken = ProductToken);

    // Whether the path (with its query, percent-encoded as it is requested) may be fetched.
    // "/robots.txt" itself always may.
    bool allows(QByteArrayView pathAndQuery) const;
    bool allowsNothing() const { return m_nothing; }

    // A path, or a pattern, written one way for comparing: the percent-encoding of an
    // unreserved character decoded, every other in upper-case hex, and the bytes a request
    // line cannot hold (above 0x7F, blanks, control bytes) encoded.
    static QByteArray normalized(QByteArrayView path);

private:
    struct Rule
    {
        bool allow = false;
        QByteArray pattern;
    };
    static bool matches(QByteArrayView pattern, QByteArrayView path);

    QList<Rule> m_rules;
    bool m_nothing = false;
};
