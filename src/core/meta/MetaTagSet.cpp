/*
 * Gives the text key of each META field and the fixed values offered for some of them. metaKey
 * looks up a constant table by the field's number, while the MetaChoices functions build a fresh
 * list on each call, so a caller may change its copy.
 */
#include "MetaTagSet.h"

namespace {

// The order must be that of MetaField, whose value is the index. Too many keys do not compile, but
// too few leave null pointers at the end.
constexpr std::array<const char *, MetaFieldCount> Keys{
    "url", "title", "author", "description", "copyright", "creator", "publisher", "distribution", "rating", "revisit",
    "day", "date",  "month",  "year",        "charset",   "key1",    "owner",     "language",     "robots",
};

// Both ends are included; a start above the end gives an empty list.
QList<QByteArray> numbers(int from, int to)
{
    QList<QByteArray> list;
    for (int n = from; n <= to; ++n)
        list << QByteArray::number(n);
    return list;
}

} // namespace

// The field must be a real enumerator, as the index is not checked.
const char *metaKey(MetaField field)
{
    return Keys[std::size_t(field)];
}

namespace MetaChoices {

QList<QByteArray> distribution()
{
    return {"Global", "Local"};
}
QList<QByteArray> rating()
{
    return {"General", "Mature", "14 years", "Restricted"};
}
QList<QByteArray> revisit()
{
    return {"7 Days", "14 Days", "30 Days", "60 Days"};
}
QList<QByteArray> weekdays()
{
    return {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
}
// Days carry no leading zero: "1", not "01".
QList<QByteArray> daysOfMonth()
{
    return numbers(1, 31);
}
QList<QByteArray> months()
{
    return {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
}
QList<QByteArray> years()
{
    return numbers(1999, 2010);
}
QList<QByteArray> charsets()
{
    return {"GB2312",        "US-ASCII",    "ISO-8859-1", "ISO-8859-2", "ISO-8859-3", "ISO-8859-4",
            "ISO-8859-5",    "ISO-8859-6",  "ISO-8859-7", "ISO-8859-8", "ISO-8859-9", "ISO-2022-JP",
            "ISO-2022-JP-2", "ISO-2022-KR", "SHIFT_JIS",  "EUC-KR",     "BIG5",       "KOI8-R",
            "KSC_5601",      "HZ-GB-2312",  "JIS_X0208",  "UTF-8"};
}
QList<QByteArray> languages()
{
    return {"en-CA", "en-GB", "en-US", "fr", "de"};
}
QList<QByteArray> robots()
{
    return {"NoIndex", "All", "Index", "NoFollow"};
}

} // namespace MetaChoices
