#include "NameNumbers.h"

#include "ByteSearch.h"

NameNumbers::NameNumbers(QByteArray base) : m_base(std::move(base)), m_baseUpper(m_base.toUpper())
{
}

QByteArray NameNumbers::candidate(qint64 n) const
{
    return n == 0 ? m_base : m_base + QByteArray::number(n);
}

void NameNumbers::add(QByteArrayView name)
{
    if (m_base.isEmpty()) {
        // Every run of digits, from each of its starts.
        for (qsizetype start = 0; start < name.size(); ++start) {
            qsizetype end = start;
            while (end < name.size() && end - start < MaxDigits && name[end] >= '0' && name[end] <= '9')
                ++end;
            for (qsizetype e = start + 1; e <= end; ++e)
                m_numbers.insert(name.sliced(start, e - start).toByteArray());
        }
        return;
    }
    if (name.size() < m_baseUpper.size())
        return;
    const QByteArray upper = name.toByteArray().toUpper();
    const qsizetype last = upper.size() - m_baseUpper.size();
    for (qsizetype at = 0; at <= last; ++at) {
        at = findBytes(upper, m_baseUpper, at);
        if (at < 0)
            break;
        m_baseTaken = true;
        const qsizetype digits = at + m_baseUpper.size();
        qsizetype end = digits;
        while (end < upper.size() && end - digits < MaxDigits && upper[end] >= '0' && upper[end] <= '9')
            ++end;
        for (qsizetype e = digits + 1; e <= end; ++e)
            m_numbers.insert(upper.sliced(digits, e - digits));
    }
}

void NameNumbers::addAll(const QList<QByteArray> &names)
{
    for (const QByteArray &name : names)
        add(name);
}

bool NameNumbers::taken(qint64 n) const
{
    if (n == 0)
        return m_baseTaken;
    return m_numbers.contains(QByteArray::number(n));
}

qint64 NameNumbers::firstFree(qint64 first) const
{
    qint64 n = first;
    while (taken(n))
        ++n;
    return n;
}
