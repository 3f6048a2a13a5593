#pragma once

#include "data/EngineRecord.h"
#include "data/SessionRecord.h"

#include <QByteArray>
#include <QByteArrayView>

class CategoryFile;

// A form value encoded as a browser encodes a form field for
// application/x-www-form-urlencoded: letters, digits and "*-._" stay, a space becomes
// "+", every other byte becomes %XX.
QByteArray formEncode(QByteArrayView value);

// The query text of one engine: "&name=value" for every variable name the record has, in
// the fixed order (title, URL, category, contact details, description, keywords), then
// the record's hidden values. Session values are form-encoded; the variable names and the
// hidden text go out as stored, since records already hold them encoded. The category is
// the session's category translated for the engine's category type; a category that
// cannot be translated leaves the pair out.
QByteArray BuildQuery(const TEngineRecord &record, const TSessionRecord &session, const CategoryFile &categories);

// The variable names of one batch site's form.
struct BatchSiteForm
{
    QByteArray title, url, catagory, cattype, email, description, pagename;
};

// The body posted to a batch site, built like an engine's query text.
QByteArray BuildBatchBody(const BatchSiteForm &form, const TSessionRecord &session, const CategoryFile &categories);
