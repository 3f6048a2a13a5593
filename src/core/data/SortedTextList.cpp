#include "SortedTextList.h"

#include "TextCompare.h"

#include <algorithm>

using TextCompare::compareIgnoringCase;
using TextCompare::equalIgnoringCase;
using TextCompare::LessIgnoringCase;

namespace {
void sortAndDropRepeats(QList<QByteArray> &lines)
{
    // Stable, so that of several lines equal without regard to case the one added first
    // comes first and is the one kept.
    TextCompare::stableSortIgnoringCase(lines);
    auto last = std::unique(lines.begin(), lines.end(),
                            [](const QByteArray &a, const QByteArray &b) { return equalIgnoringCase(a, b); });
    lines.erase(last, lines.end());
}
} // namespace

void SortedTextList::assign(QList<QByteArray> lines)
{
    sortAndDropRepeats(lines);
    m_lines = std::move(lines);
}

void SortedTextList::addAll(QList<QByteArray> lines)
{
    if (m_lines.isEmpty()) {
        assign(std::move(lines));
        return;
    }
    QList<QByteArray> merged;
    merged.reserve(m_lines.size() + lines.size());
    merged.append(m_lines);
    merged.append(std::move(lines));
    sortAndDropRepeats(merged);
    m_lines = std::move(merged);
}

bool SortedTextList::add(const QByteArray &line)
{
    auto it = std::lower_bound(m_lines.begin(), m_lines.end(), line, LessIgnoringCase());
    if (it != m_lines.end() && equalIgnoringCase(*it, line))
        return false;
    m_lines.insert(it, line);
    return true;
}

qsizetype SortedTextList::indexOfName(QByteArrayView name) const
{
    // A name never holds "="; every line named `name` starts with name + "=", and lines
    // sharing a prefix stand together in sorted order, so the first of them is found by
    // binary search.
    if (name.contains('='))
        return -1;
    // Compared as name + "=" is, without making that text: a run looks a name up for
    // every request it sends.
    const qsizetype keySize = name.size() + 1;
    const auto lessThanKey = [&](const QByteArray &line, QByteArrayView) {
        const QByteArrayView head = QByteArrayView(line).first(std::min(line.size(), keySize));
        const int c = compareIgnoringCase(head.first(std::min(head.size(), name.size())), name);
        if (c != 0)
            return c < 0;
        // The line starts with the name: it sorts below name + "=" when it ends there or
        // its next byte folds below "=".
        return head.size() == name.size() || TextCompare::fold(static_cast<unsigned char>(head[name.size()])) < '=';
    };
    auto it = std::lower_bound(m_lines.cbegin(), m_lines.cend(), name, lessThanKey);
    if (it == m_lines.cend() || it->size() < keySize || it->at(name.size()) != '='
        || !equalIgnoringCase(QByteArrayView(*it).first(name.size()), name))
        return -1;
    return it - m_lines.cbegin();
}

void SortedTextList::replaceAt(qsizetype i, const QByteArray &line)
{
    m_lines.removeAt(i);
    auto it = std::upper_bound(m_lines.begin(), m_lines.end(), line, LessIgnoringCase());
    m_lines.insert(it, line);
}

QByteArrayView nameOfLine(QByteArrayView line)
{
    const qsizetype eq = line.indexOf('=');
    return eq < 0 ? QByteArrayView() : line.first(eq);
}
