#include "RobotsTxt.h"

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
            groups.last().rules.append({key == "allow", value.toByteArray()});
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
    for (const QByteArray &wanted : {token, QByteArray("*")}) {
        for (const Group &group : groups) {
            if (group.agents.contains(wanted)) {
                for (const auto &[allow, pattern] : group.rules)
                    robots.m_rules.append({allow, pattern});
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
// end the end of the path. Two cursors and the last "*" to go back to: no pattern makes
// the match cost more than pattern times path.
bool RobotsTxt::matches(QByteArrayView pattern, QByteArrayView path)
{
    const bool anchored = pattern.endsWith('$');
    if (anchored)
        pattern.chop(1);
    qsizetype p = 0;
    qsizetype s = 0;
    qsizetype star = -1;
    qsizetype afterStar = 0;
    while (true) {
        if (p == pattern.size()) {
            if (!anchored || s == path.size())
                return true;
        } else if (pattern[p] == '*') {
            star = p++;
            afterStar = s;
            continue;
        } else if (s < path.size() && pattern[p] == path[s]) {
            ++p;
            ++s;
            continue;
        }
        // A mismatch, or an anchored pattern that ended early: the last "*" takes one
        // byte more.
        if (star < 0 || afterStar >= path.size())
            return false;
        p = star + 1;
        s = ++afterStar;
    }
}

bool RobotsTxt::allows(QByteArrayView pathAndQuery) const
{
    if (pathAndQuery == "/robots.txt")
        return true;
    if (m_nothing)
        return false;
    qsizetype longest = -1;
    bool allowed = true;
    for (const Rule &rule : m_rules) {
        const qsizetype length = rule.pattern.size();
        if (length < longest || !matches(rule.pattern, pathAndQuery))
            continue;
        allowed = length > longest ? rule.allow : (allowed || rule.allow);
        longest = length;
    }
    return allowed;
}
