/*
 * Gives the key text of a session field by using the enum value as an index into one table.
 */
#include "SessionRecord.h"

namespace {
// The order must follow SessionField: moving an entry gives a field another one's key.
constexpr std::array<const char *, SessionFieldCount> Keys{
    "url",  "title", "email", "description", "catagory", "name",  "last",  "company", "address1", "address2", "country",
    "city", "state", "phone", "fax",         "zip",      "key1",  "key2",  "key3",    "key4",     "key5",     "key6",
    "key7", "key8",  "key9",  "key10",       "key11",    "key12", "key13", "key14",   "key15",    "key16",
};
} // namespace

QByteArrayView sessionKey(SessionField field)
{
    return QByteArrayView(Keys[std::size_t(field)]);
}
