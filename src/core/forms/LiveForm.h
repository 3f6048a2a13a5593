#pragma once

#include "FormAction.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

// A form as a browser holds it once its page has loaded, and what the browser sends from
// it when a person leaves every field as it is and presses its first submit button: the
// fields in the order of the page, their defaults, the button's own pair, and where and
// how the data goes (the button's formaction, formmethod and formenctype first).
namespace LiveForm {

struct Field
{
    QByteArray name; // UTF-8, character references decoded
    QByteArray value; // UTF-8
    bool file = false; // a file input: sent as an empty file part
    bool radio = false; // a checked radio button
};

struct Form
{
    QByteArray id;
    QByteArray action; // resolved as FormActions resolves it; empty when it sends nowhere
    bool post = false;
    bool multipart = false;
    // The charset labels of accept-charset, as written (the sender takes the first it knows).
    QList<QByteArray> acceptCharsets;
    QList<Field> fields;
    // The form asks for a captcha: only a person can send it.
    bool needsPerson = false;
};

// The forms of a page whose text is UTF-8 (see pageAsUtf8), in page order.
QList<Form> readForms(QByteArrayView page, const FormAnalyser::FormActions &actions);

// The charset a browser reads a page in: the one its Content-Type header names, else
// a <meta charset> or <meta http-equiv="Content-Type"> of its first 1024 bytes, else
// windows-1252; the label as it was written, or "windows-1252".
QByteArray pageCharset(QByteArrayView contentType, QByteArrayView page);

// The page's bytes read in `charset` as UTF-8; a charset no decoder knows is read as
// windows-1252. A byte order mark decides over the label, as in a browser.
QByteArray pageAsUtf8(QByteArrayView page, QByteArrayView charset);

// UTF-8 text in `charset`, a character it cannot hold written "&#NNNN;" as a browser
// writes it. The labels browsers read as windows-1252 (iso-8859-1, us-ascii, latin1) are
// windows-1252 here too. An unknown charset: UTF-8.
QByteArray encodedIn(QByteArrayView utf8, QByteArrayView charset);

// Whether a decoder is known for the label.
bool isKnownCharset(QByteArrayView charset);

} // namespace LiveForm
