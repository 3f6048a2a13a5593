#pragma once

#include <QByteArray>
#include <QList>

#include <array>

// The single-line values of a META tag set, in the order they are written to its file.
enum class MetaField : int {
    Url,
    Title,
    Author,
    Description,
    Copyright,
    Creator,
    Publisher,
    Distribution,
    Rating,
    Revisit,
    Day,
    Date,
    Month,
    Year,
    Charset,
    Key1,
    Owner,
    Language,
    Robots,
};
inline constexpr int MetaFieldCount = 19;

// The key of a value in a tag set file.
const char *metaKey(MetaField field);

// One tag set: the values from which a block of HTML head tags is made. An absent value
// is empty.
struct TMetaTagSet
{
    QByteArray name;
    std::array<QByteArray, MetaFieldCount> values;
    QList<QByteArray> comments;

    QByteArray &operator[](MetaField f) { return values[std::size_t(f)]; }
    const QByteArray &operator[](MetaField f) const { return values[std::size_t(f)]; }
    bool operator==(const TMetaTagSet &) const = default;
};

// What the choice boxes offer; their text can also be typed freely.
namespace MetaChoices {
QList<QByteArray> distribution();
QList<QByteArray> rating();
QList<QByteArray> revisit();
QList<QByteArray> weekdays();
QList<QByteArray> daysOfMonth();
QList<QByteArray> months();
QList<QByteArray> years();
QList<QByteArray> charsets();
QList<QByteArray> languages();
QList<QByteArray> robots();
} // namespace MetaChoices
