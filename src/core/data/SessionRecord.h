#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <array>

// The 32 values of a session, in the order in which a session file holds its keys.
enum class SessionField {
    Url,
    Title,
    Email,
    Description,
    Catagory,
    Name,
    Last,
    Company,
    Address1,
    Address2,
    Country,
    City,
    State,
    Phone,
    Fax,
    Zip,
    Key1,
    Key2,
    Key3,
    Key4,
    Key5,
    Key6,
    Key7,
    Key8,
    Key9,
    Key10,
    Key11,
    Key12,
    Key13,
    Key14,
    Key15,
    Key16,
};
inline constexpr int SessionFieldCount = 32;

// The key of the field in a session file ("url", "catagory", "key7", ...).
QByteArrayView sessionKey(SessionField field);

// Keyword n, 1 to 16.
constexpr SessionField sessionKeyword(int n)
{
    return SessionField(int(SessionField::Key1) + n - 1);
}

// One session: its name (the list entry, the file's base name and its only section) and
// its single-line values; an absent value is empty.
struct TSessionRecord
{
    QByteArray name;
    std::array<QByteArray, SessionFieldCount> values;

    QByteArray &operator[](SessionField f) { return values[std::size_t(f)]; }
    const QByteArray &operator[](SessionField f) const { return values[std::size_t(f)]; }
    bool operator==(const TSessionRecord &) const = default;
};
