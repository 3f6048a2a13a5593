#include "WalkSessionNames.h"

#include "core/data/AddressSplit.h"
#include "core/data/TextListModel.h"

WalkSessionNames::WalkSessionNames(const TextListModel &sessions, QObject *parent)
    : QObject(parent),
      m_sessions(sessions)
{
    connect(&m_sessions, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int first, int last) {
        for (int row = first; row <= last && !m_stale; ++row)
            m_names.add(m_sessions.at(row));
    });
    connect(&m_sessions, &QAbstractItemModel::rowsRemoved, this, [this] { m_stale = true; });
    connect(&m_sessions, &QAbstractItemModel::modelReset, this, [this] { m_stale = true; });
}

void WalkSessionNames::start(const QByteArray &address)
{
    m_base = hostBaseName(address);
    m_names = NameNumbers(m_base);
    m_stale = true;
}

QByteArray WalkSessionNames::next()
{
    if (m_stale) {
        m_names = NameNumbers(m_base);
        m_names.addAll(m_sessions.entries());
        m_stale = false;
        m_nextNumber = 1;
    }
    // Names are only added until the list changes otherwise: a number once taken stays
    // taken, and the search goes on from the last free one.
    m_nextNumber = m_names.firstFree(m_nextNumber);
    return m_names.candidate(m_nextNumber);
}
