#include "ByteSearch.h"

#include <string_view>

#include <string.h> // memmem

qsizetype findBytes(QByteArrayView haystack, QByteArrayView needle, qsizetype from)
{
    if (from < 0)
        from = 0;
    if (from > haystack.size() || needle.size() > haystack.size() - from)
        return -1;
    if (needle.isEmpty())
        return from;
    if (haystack.size() - from < 4096) {
        const std::string_view text(haystack.data(), std::size_t(haystack.size()));
        const std::size_t at =
            text.find(std::string_view(needle.data(), std::size_t(needle.size())), std::size_t(from));
        return at == std::string_view::npos ? -1 : qsizetype(at);
    }
    const void *hit = ::memmem(haystack.data() + from, std::size_t(haystack.size() - from), needle.data(),
                               std::size_t(needle.size()));
    return hit ? static_cast<const char *>(hit) - haystack.data() : -1;
}
