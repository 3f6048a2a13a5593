#pragma once

#include "core/data/EngineRecord.h"
#include "core/data/SessionRecord.h"

#include <QByteArray>
#include <QByteArrayView>

#include <functional>

class CategoryFile;

// Each variable the record names with the session's value for it, in the order of the
// query text below: the name as stored, the value as the session holds it (the category
// translated for the engine's category type; left out when it cannot be).
void ForEachRecordPair(const TEngineRecord &record, const TSessionRecord &session, const CategoryFile &categories,
                       const std::function<void(QByteArrayView name, QByteArrayView value)> &pair);

// The query text of one engine: "&name=value" for every variable name the record has, in
// the fixed order (title, URL, category, contact details, description, keywords), then
// the record's hidden values. Session values are form-encoded; the variable names and the
// hidden text go out as stored, since records already hold them encoded. The category is
// the session's category translated for the engine's category type; a category that
// cannot be translated leaves the pair out.
QByteArray BuildQuery(const TEngineRecord &record, const TSessionRecord &session, const CategoryFile &categories);

// The address a GET engine is asked at: its action with the query text appended. An
// action that holds no query yet gets a "?" first, since no server reads "path&a=b" as a
// query; the "&" that starts the query text then makes an empty pair, which servers pass
// over.
QByteArray GetRequestAddress(const QByteArray &action, const QByteArray &query);

// The variable names of one batch site's form.
struct BatchSiteForm
{
    QByteArray title, url, catagory, cattype, email, description, pagename;
};

// The body posted to a batch site, built like an engine's query text.
QByteArray BuildBatchBody(const BatchSiteForm &form, const TSessionRecord &session, const CategoryFile &categories);
