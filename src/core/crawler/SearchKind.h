#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

// How the crawler asks its search service for pages: the classic result pages, read by
// their markers, or the JSON API of a SearXNG instance.
enum class SearchKind {
    Classic,
    Searxng,
};

namespace SearchKinds {
inline constexpr QByteArrayView Classic = "classic";
inline constexpr QByteArrayView Searxng = "searxng";

// The kind a name gives, in any case and with blanks around it; nothing for another name.
std::optional<SearchKind> named(QByteArrayView name);
QByteArray nameOf(SearchKind kind);
} // namespace SearchKinds
