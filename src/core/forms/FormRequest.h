#pragma once

#include "LiveForm.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace LiveForm {

// What a browser sends when the form is submitted.
struct Request
{
    QByteArray address; // a GET's address carries the data
    bool post = false;
    QByteArray body;
    QByteArray contentType; // of a POST's body
};

// The request a browser makes from `form`, with the values of `over` in place of the
// fields of their names (added after the form's own where it has no field of the name).
// The text goes out in the first charset of the form's accept-charset that a decoder
// knows, else in the page's; a POST with multipart/form-data is built of parts divided by
// `boundary` (a new one when it is empty), a file input as an empty file part.
Request requestFrom(const Form &form, const QList<Field> &over, QByteArrayView pageCharset,
                    QByteArrayView boundary = {});

// The charset the form's data goes out in.
QByteArray sendingCharset(const Form &form, QByteArrayView pageCharset);

// A boundary no value of a usual form holds: random, as browsers make theirs.
QByteArray newBoundary();

} // namespace LiveForm
