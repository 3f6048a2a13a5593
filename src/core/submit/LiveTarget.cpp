#include "LiveTarget.h"

#include "QueryBuilder.h"
#include "core/data/TextCodec.h"
#include "core/forms/FormEncoding.h"
#include "core/forms/LiveForm.h"
#include "core/net/WebAddress.h"

#include <QUrl>

namespace {

// An action compared as a browser would reach it: without the "?" that a GET action
// carries for its data, and without a query.
QByteArray actionKey(QByteArrayView action)
{
    QByteArray key = action.toByteArray();
    if (const qsizetype query = key.indexOf('?'); query >= 0)
        key.truncate(query);
    return QUrl::fromEncoded(key).adjusted(QUrl::NormalizePathSegments).toEncoded();
}

bool holdsField(const LiveForm::Form &form, const QByteArray &name)
{
    for (const LiveForm::Field &field : form.fields) {
        if (field.name == name)
            return true;
    }
    return false;
}

} // namespace

PageForms formsOfPage(QByteArrayView page, QByteArrayView contentType, QByteArrayView documentUrl,
                      const FormAnalyser::HostAliasTable *aliases)
{
    PageForms read;
    read.charset = LiveForm::pageCharset(contentType, page);
    const QByteArray text = LiveForm::pageAsUtf8(page, read.charset);
    const FormAnalyser::FormActions actions(documentUrl, FormAnalyser::baseHref(text), aliases);
    read.forms = LiveForm::readForms(text, actions);
    return read;
}

const LiveForm::Form *formOfRecord(const QList<LiveForm::Form> &forms, const TEngineRecord &record)
{
    const QByteArray wanted = actionKey(record[EngineField::cgi_url]);
    for (const LiveForm::Form &form : forms) {
        if (!form.action.isEmpty() && actionKey(form.action) == wanted)
            return &form;
    }
    const QByteArray urlVariable = formDecode(record[EngineField::Url_Name]);
    const LiveForm::Form *found = nullptr;
    for (const LiveForm::Form &form : forms) {
        if (urlVariable.isEmpty() || !holdsField(form, urlVariable))
            continue;
        if (found)
            return nullptr; // more than one: none is the record's for sure
        found = &form;
    }
    return found;
}

QByteArray originOf(QByteArrayView address)
{
    const QUrl url = QUrl::fromEncoded(address.toByteArray());
    if (!isWebScheme(url.scheme().toLatin1()) || url.host().isEmpty())
        return {};
    return url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo).toEncoded();
}

LiveTarget liveTargetOf(const TEngineRecord &record, const TSessionRecord &session, const CategoryFile &categories,
                        QByteArrayView page, QByteArrayView contentType, QByteArrayView documentUrl,
                        const FormAnalyser::HostAliasTable *aliases)
{
    LiveTarget target;
    target.referer = documentUrl.toByteArray();
    target.origin = originOf(documentUrl);
    const PageForms read = formsOfPage(page, contentType, documentUrl, aliases);
    const QByteArray &charset = read.charset;
    const LiveForm::Form *form = formOfRecord(read.forms, record);
    if (!form) {
        target.asStoredBecause = QStringLiteral("the page holds no form that sends to the engine's action");
        return target;
    }
    if (form->needsPerson) {
        target.needsPerson = true;
        return target;
    }
    if (form->action.isEmpty()) {
        target.asStoredBecause = QStringLiteral("the form sends nowhere a request can go");
        return target;
    }
    QList<LiveForm::Field> over;
    ForEachRecordPair(record, session, categories, [&](QByteArrayView name, QByteArrayView value) {
        over.append({formDecode(name), shownText(value).toUtf8(), false});
    });
    target.request = LiveForm::requestFrom(*form, over, charset);
    return target;
}
