#include "EngineNames.h"

#include "core/data/AddressSplit.h"
#include "core/data/TextCompare.h"

#include <algorithm>
#include <optional>

namespace {

// What follows `base` in `name` when the name begins with it, ignoring case.
std::optional<QByteArrayView> afterBase(QByteArrayView name, QByteArrayView base)
{
    if (name.size() < base.size() || !TextCompare::equalIgnoringCase(name.first(base.size()), base))
        return std::nullopt;
    return name.sliced(base.size());
}

// The digits of a name that is the base followed by digits only (none for the base itself).
std::optional<QByteArray> listedDigits(QByteArrayView name, QByteArrayView base)
{
    const std::optional<QByteArrayView> digits = afterBase(name, base);
    if (!digits || !std::all_of(digits->begin(), digits->end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return digits->toByteArray();
}

} // namespace

EngineNames::EngineNames(QByteArrayView pageUrl, const QList<QByteArray> &names) : m_numbers(hostBaseName(pageUrl))
{
    m_numbers.addAll(names);
    const QByteArray &base = m_numbers.base();
    if (!base.isEmpty() && !m_numbers.taken(0))
        return; // no name holds the base, so none equals a candidate
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (std::optional<QByteArray> digits = listedDigits(names[i], base))
            m_listed.push_back({std::move(*digits), i});
    }
    std::stable_sort(m_listed.begin(), m_listed.end(),
                     [](const Listed &a, const Listed &b) { return a.digits < b.digits; });
}

qint64 EngineNames::numberOf(QByteArrayView name) const
{
    const QByteArray &base = m_numbers.base();
    const std::optional<QByteArrayView> digits = afterBase(name, base);
    if (!digits)
        return -1;
    if (digits->isEmpty())
        return base.isEmpty() ? -1 : 0;
    bool ok = false;
    const qint64 n = digits->toLongLong(&ok);
    // Only the digits a candidate is written with: no sign, no leading zero.
    return ok && n > 0 && QByteArray::number(n) == *digits ? n : -1;
}

void EngineNames::add(const QByteArray &name, qsizetype index)
{
    m_numbers.add(name);
    const std::optional<QByteArray> found = listedDigits(name, m_numbers.base());
    if (!found)
        return;
    const QByteArray &digits = *found;
    // After every entry with the same digits, as the list is in index order among equals.
    const auto at = std::upper_bound(m_listed.begin(), m_listed.end(), digits,
                                     [](const QByteArray &d, const Listed &e) { return d < e.digits; });
    m_listed.insert(at, {digits, index});
}

qsizetype EngineNames::listedAt(qint64 n) const
{
    const QByteArray digits = n == 0 ? QByteArray() : QByteArray::number(n);
    const auto it = std::lower_bound(m_listed.begin(), m_listed.end(), digits,
                                     [](const Listed &e, const QByteArray &d) { return e.digits < d; });
    return it != m_listed.end() && it->digits == digits ? it->index : -1;
}

std::optional<qint64> EngineNames::crawlerNumber(QByteArrayView pageUrl, const QList<QByteArray> *knownNames,
                                                 const QList<qsizetype> *samePage,
                                                 const std::function<QByteArray(qsizetype)> &showKnown) const
{
    if (!samePage) {
        const QByteArray pageUpper = TextCompare::upper(pageUrl);
        qint64 n = 0;
        for (; occurs(n); ++n) {
            const qsizetype equal = listedAt(n);
            if (equal >= 0 && showKnown && TextCompare::upper(showKnown(equal)) == pageUpper)
                return std::nullopt;
        }
        return n;
    }
    // Whether one of the taken candidates before the first free one is listed first by an
    // entry that holds this page: the first such candidate is the one the step-by-step
    // test stops at.
    const qint64 free = firstFree();
    qint64 first = -1;
    qsizetype firstIndex = -1;
    for (const qsizetype index : *samePage) {
        if (!knownNames || index < 0 || index >= knownNames->size())
            continue;
        const qint64 n = numberOf(knownNames->at(index));
        if (n >= 0 && n < free && listedAt(n) == index && (first < 0 || n < first)) {
            first = n;
            firstIndex = index;
        }
    }
    if (first < 0)
        return free;
    if (showKnown)
        showKnown(firstIndex);
    return std::nullopt;
}
