#include "QueryBuilder.h"

#include "core/data/CategoryFile.h"
#include "core/data/UserError.h"
#include "core/forms/FormEncoding.h"

#include <optional>

namespace {

// A field without a name is dropped, but an empty value is still sent: the name "city" gives
// "&city=Rome" or "&city=".
void appendPair(QByteArray &query, QByteArrayView name, QByteArrayView value)
{
    if (name.isEmpty())
        return;
    query += '&';
    query += name;
    query += '=';
    appendFormEncoded(query, value);
}

// The category translated for the category type; nothing when the lookup fails.
std::optional<QByteArray> mappedCategory(const CategoryFile &categories, QByteArrayView type, QByteArrayView category)
{
    try {
        return categories.MapCategory(type, category);
    } catch (const UserError &) {
        return std::nullopt;
    }
}

// The name is tested before the lookup, so a form with no category field never reaches the
// category file. A failed translation drops the whole pair rather than sending an empty value.
void appendCategory(QByteArray &query, QByteArrayView name, const CategoryFile &categories, QByteArrayView type,
                    const TSessionRecord &session)
{
    if (name.isEmpty())
        return;
    if (const auto value = mappedCategory(categories, type, session[SessionField::Catagory]))
        appendPair(query, name, *value);
}

} // namespace

void ForEachRecordPair(const TEngineRecord &record, const TSessionRecord &session, const CategoryFile &categories,
                       const std::function<void(QByteArrayView name, QByteArrayView value)> &pair)
{
    using F = EngineField;
    using S = SessionField;
    const auto named = [&](QByteArrayView name, QByteArrayView value) {
        if (!name.isEmpty())
            pair(name, value);
    };
    named(record[F::Title_Name], session[S::Title]);
    named(record[F::Url_Name], session[S::Url]);
    if (!record[F::Catagory_Name].isEmpty()) {
        if (const auto value = mappedCategory(categories, record[F::Cat_Type], session[S::Catagory]))
            pair(record[F::Catagory_Name], *value);
    }
    static constexpr std::pair<F, S> Contact[] = {
        {F::Your_Name, S::Name},         {F::Email_Name, S::Email},     {F::Desc_Name, S::Description},
        {F::Last_name, S::Last},         {F::Company_Name, S::Company}, {F::Address1_name, S::Address1},
        {F::Address2_Name, S::Address2}, {F::City_Name, S::City},       {F::State_Name, S::State},
        {F::Zip_Name, S::Zip},           {F::Phone_Name, S::Phone},     {F::Fax_Name, S::Fax},
        {F::Country_Name, S::Country},
    };
    for (const auto &[field, value] : Contact)
        named(record[field], session[value]);
    for (int n = 1; n <= 16; ++n)
        named(record[keywordField(n)], session[sessionKeyword(n)]);
}

QByteArray BuildQuery(const TEngineRecord &record, const TSessionRecord &session, const CategoryFile &categories)
{
    QByteArray query;
    // Room for a usual form; below the sizes at which the allocator tidies its free lists.
    query.reserve(512);
    ForEachRecordPair(record, session, categories,
                      [&](QByteArrayView name, QByteArrayView value) { appendPair(query, name, value); });
    query += record[EngineField::Hidden];
    return query;
}

// "cgi/add" with "&t=A" gives "cgi/add?&t=A"; "cgi/add?x=1" gives "cgi/add?x=1&t=A".
QByteArray GetRequestAddress(const QByteArray &action, const QByteArray &query)
{
    return action.contains('?') ? action + query : action + '?' + query;
}

QByteArray BuildBatchBody(const BatchSiteForm &form, const TSessionRecord &session, const CategoryFile &categories)
{
    QByteArray body;
    appendPair(body, form.title, session[SessionField::Title]);
    appendPair(body, form.url, session[SessionField::Url]);
    appendCategory(body, form.catagory, categories, form.cattype, session);
    appendPair(body, form.email, session[SessionField::Email]);
    appendPair(body, form.description, session[SessionField::Description]);
    // A fixed value of the batch file, stored ready to send like an engine's hidden values.
    if (!form.pagename.isEmpty())
        body += "&pagename=" + form.pagename;
    return body;
}
