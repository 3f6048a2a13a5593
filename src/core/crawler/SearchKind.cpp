#include "SearchKind.h"

#include "core/data/TextCompare.h"

namespace SearchKinds {

std::optional<SearchKind> named(QByteArrayView name)
{
    const QByteArrayView trimmed = name.trimmed();
    if (TextCompare::equalIgnoringCase(trimmed, Classic))
        return SearchKind::Classic;
    if (TextCompare::equalIgnoringCase(trimmed, Searxng))
        return SearchKind::Searxng;
    return std::nullopt;
}

QByteArray nameOf(SearchKind kind)
{
    return (kind == SearchKind::Searxng ? Searxng : Classic).toByteArray();
}

} // namespace SearchKinds
