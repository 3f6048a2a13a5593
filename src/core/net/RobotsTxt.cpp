#include "RobotsTxt.h"

#include <QSet>

namespace {

struct Group
{
    QList<QByteArray> agents; // lower-cased product tokens
    QList<std::pair<bool, QByteArray>> rules; // allow, pattern
};

// The product token of a user-agent value: up to a "/" or a blank ("Orvane/1.0").
QByteArray agentToken(QByteArrayView value)
{
    qsizetype end = 0;
    while (end < value.size() && value[end] != '/' && value[end] != ' ' && value[end] != '\t')
        ++end;
    return value.first(end).toByteArray().toLower();
}

QList<Group> groupsOf(QByteArrayView text)
{
    if (text.startsWith("\xEF\xBB\xBF"))
        text = text.sliced(3); // a UTF-8 byte order mark is no part of the first line
    QList<Group> groups;
    bool inAgents = false; // the last line read was a user-agent line
    qsizetype pos = 0;
    while (pos < text.size()) {
        qsizetype end = pos;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r')
            ++end;
        QByteArrayView line = text.sliced(pos, end - pos);
        pos = end + 1;
        if (const qsizetype hash = line.indexOf('#'); hash >= 0)
            line = line.first(hash);
        const qsizetype colon = line.indexOf(':');
        if (colon < 0)
            continue;
        const QByteArray key = line.first(colon).trimmed().toByteArray().toLower();
        const QByteArrayView value = line.sliced(colon + 1).trimmed();
        if (key == "user-agent") {
            if (!inAgents || groups.isEmpty())
                groups.append(Group());
            groups.last().agents.append(agentToken(value));
            inAgents = true;
        } else if (key == "allow" || key == "disallow") {
            inAgents = false;
            // A rule before any group, and a Disallow of nothing, rule nothing.
            if (groups.isEmpty() || value.isEmpty())
                continue;
            groups.last().rules.append({key == "allow", RobotsTxt::normalized(value)});
        } else {
            inAgents = false; // sitemap, crawl-delay and the like: the group goes on
        }
    }
    return groups;
}

} // namespace

RobotsTxt RobotsTxt::allowingNothing()
{
    RobotsTxt robots;
    robots.m_nothing = true;
    return robots;
}

RobotsTxt RobotsTxt::parse(QByteArrayView text, QByteArrayView productToken)
{
    const QList<Group> groups = groupsOf(text.first(std::min(text.size(), MaxBytes)));
    const QByteArray token = productToken.toByteArray().toLower();
    RobotsTxt robots;
    QSet<std::pair<bool, QByteArray>> kept; // a rule written twice is matched once
    for (const QByteArray &wanted : {token, QByteArray("*")}) {
        for (const Group &group : groups) {
            if (!group.agents.contains(wanted))
                continue;
            for (const auto &rule : group.rules) {
                if (robots.m_rules.size() < MaxRules && !kept.contains(rule)) {
                    kept.insert(rule);
                    robots.m_rules.append({rule.first, rule.second});
                }
            }
        }
        // The groups of the crawler's own token, when there are any, are all that count.
        bool named = false;
        for (const Group &group : groups)
            named = named || group.agents.contains(wanted);
        if (named)
            break;
    }
    return robots;
}

// Whether the pattern matches the start of the path: "*" any run of bytes, "$" at the
// end the end of the path. Each piece between stars is taken at its first place after the
// piece before, which is where a match of a pattern of stars alone can always take it, so
// no pattern makes the match cost more than a search of each piece in the path.
bool RobotsTxt::matches(QByteArrayView pattern, QByteArrayView path)
{
    const bool anchored = pattern.endsWith('$');
    if (anchored)
        pattern.chop(1);
    const qsizetype firstStar = pattern.indexOf('*');
    if (firstStar < 0)
        return anchored ? path == pattern : path.startsWith(pattern);
    const QByteArrayView head = pattern.first(firstStar);
    if (!path.startsWith(head))
        return false;
    qsizetype at = head.size();
    QByteArrayView rest = pattern.sliced(firstStar + 1);
    while (true) {
        const qsizetype star = rest.indexOf('*');
        const QByteArrayView piece = star < 0 ? rest : rest.first(star);
        if (star < 0 && anchored) // the last piece ends the path
            return path.size() - piece.size() >= at && path.endsWith(piece);
        const qsizetype found = piece.isEmpty() ? at : path.indexOf(piece, at);
        if (found < 0)
            return false;
        at = found + piece.size();
        if (star < 0)
            return true;
        rest = rest.sliced(star + 1);
    }
}

QByteArray RobotsTxt::normalized(QByteArrayView path)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    const auto unreserved = [](uchar c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
               || c == '_' || c == '~';
    };
    const auto hexValue = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        c = char(c | 0x20);
        return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    };
    QByteArray out;
    out.reserve(path.size());
    for (qsizetype i = 0; i < path.size(); ++i) {
        const uchar c = uchar(path[i]);
        if (c == '%' && i + 2 < path.size() && hexValue(path[i + 1]) >= 0 && hexValue(path[i + 2]) >= 0) {
            const uchar decoded = uchar(hexValue(path[i + 1]) * 16 + hexValue(path[i + 2]));
            if (unreserved(decoded)) {
                out += char(decoded);
            } else {
                out += '%';
                out += Hex[decoded >> 4];
                out += Hex[decoded & 15];
            }
            i += 2;
        } else if (c >= 0x80 || c <= 0x20 || c == 0x7f) {
            out += '%';
            out += Hex[c >> 4];
            out += Hex[c & 15];
        } else {
            out += char(c);
        }
    }
    return out;
}

bool RobotsTxt::allows(QByteArrayView pathAndQuery) const
{
    if (pathAndQuery == "/robots.txt")
        return true;
    if (m_nothing)
        return false;
    const QByteArray path = normalized(pathAndQuery);
    qsizetype longest = -1;
    bool allowed = true;
    for (const Rule &rule : m_rules) {
        const qsizetype length = rule.pattern.size();
        if (length < longest || !matches(rule.pattern, path))
            continue;
        allowed = length > longest ? rule.allow : (allowed || rule.allow);
        longest = length;
    }
    return allowed;
}
