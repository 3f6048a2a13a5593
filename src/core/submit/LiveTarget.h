#pragma once

#include "core/data/EngineRecord.h"
#include "core/data/SessionRecord.h"
#include "core/forms/FormAction.h"
#include "core/forms/FormRequest.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

class CategoryFile;

// What the run sends to an engine whose form page it has just read, as a browser sends it:
// the request built from the live form that the record describes (its tokens, defaults,
// charset and encoding, the session's values in the fields the record names), with the
// page's address as Referer and its origin as Origin.
struct LiveTarget
{
    // The request; none when the record goes as stored (`asStoredBecause` says why) or the
    // form needs a person.
    std::optional<LiveForm::Request> request;
    bool needsPerson = false;
    QByteArray referer;
    QByteArray origin;
    QString asStoredBecause;
};

// The form of `page` (its bytes as they came, `contentType` its header, `documentUrl`
// where it came from after redirects) whose action is the record's action, else the only
// one that holds the record's URL variable.
LiveTarget liveTargetOf(const TEngineRecord &record, const TSessionRecord &session, const CategoryFile &categories,
                        QByteArrayView page, QByteArrayView contentType, QByteArrayView documentUrl,
                        const FormAnalyser::HostAliasTable *aliases);

// The forms of a page as a browser reads them (its bytes as they came, `contentType` its
// header, `documentUrl` where it came from after redirects), and the charset it is read in.
struct PageForms
{
    QByteArray charset;
    QList<LiveForm::Form> forms;
};
PageForms formsOfPage(QByteArrayView page, QByteArrayView contentType, QByteArrayView documentUrl,
                      const FormAnalyser::HostAliasTable *aliases);

// Of a page's forms, the one the record describes: the one whose action is the record's
// action, else the only one that holds the record's URL variable; none when there is none.
const LiveForm::Form *formOfRecord(const QList<LiveForm::Form> &forms, const TEngineRecord &record);

// "scheme://host[:port]" of an address, as a browser's Origin header names it; empty for
// an address that is not http or https.
QByteArray originOf(QByteArrayView address);
