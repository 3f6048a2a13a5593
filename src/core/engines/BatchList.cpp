#include "BatchList.h"

#include "core/data/Dialogs.h"
#include "core/data/UserError.h"
#include "core/engines/EngineDatabase.h"

BatchList::BatchList(const QString &batchFile, const EngineDatabase &database, QObject *parent)
    : QObject(parent),
      m_file(batchFile),
      m_database(database)
{
}

void BatchList::setIncludeBatch(bool include)
{
    if (include == m_includeBatch)
        return;
    m_includeBatch = include;
    Q_EMIT includeBatchChanged(include);
}

void BatchList::BatchClick()
{
    const IniDocument doc = m_file.snapshot();
    m_batchList.assign(doc.keys("batchlist"));

    qint64 count = m_database.KeyList().size();
    if (m_includeBatch) {
        const QByteArray text = doc.value("count", "count").value_or(QByteArrayLiteral("0"));
        bool ok = false;
        const qint64 pages = text.toLongLong(&ok, 10);
        if (!ok)
            throw UserError(PlatformMessages::notAValidInteger(text));
        count += pages;
    }
    m_engineCount = count;
    Q_EMIT engineCountChanged(count);
}

void BatchList::recount(Dialogs &dialogs)
{
    showingErrors(dialogs, [this] { BatchClick(); });
}
