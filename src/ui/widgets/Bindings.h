#pragma once

#include "core/data/TextCodec.h"

#include <QLineEdit>

#include <algorithm>
#include <utility>

// Shows stored bytes in a line edit. Only the user's own typing is sent back (textEdited,
// never setText), so bytes shown and left alone are never re-encoded.
template<typename Setter> void bindTyping(QLineEdit *edit, Setter setter)
{
    QObject::connect(edit, &QLineEdit::textEdited, edit,
                     [setter = std::move(setter)](const QString &text) { setter(typedBytes(text)); });
}

// For the line edit of an editable drop-down list, whose completion and list put text
// there that the user never typed: sends the text it shows (`changed`) whenever it
// differs from what is stored (`stored`), so that whatever the box shows is stored. Text
// the program shows from the stored bytes equals them and is never sent back.
template<typename Stored, typename Changed> void bindShownText(QLineEdit *edit, Stored stored, Changed changed)
{
    QObject::connect(edit, &QLineEdit::textChanged, edit,
                     [stored = std::move(stored), changed = std::move(changed)](const QString &text) {
                         if (text != shownText(stored()))
                             changed(text);
                     });
}

inline void showBytes(QLineEdit *edit, const QByteArray &bytes)
{
    const QString text = shownText(bytes);
    if (edit->text() != text)
        edit->setText(text);
}

// Like showBytes, for a field whose typing is limited to `limit` characters: text set
// by the program is shown whole, the limit only stops the user adding more.
inline void showBytesWithin(QLineEdit *edit, const QByteArray &bytes, int limit)
{
    const QString text = shownText(bytes);
    edit->setMaxLength(std::max(limit, int(text.size())));
    if (edit->text() != text)
        edit->setText(text);
}

// A line edit with the control name that tests and the program's style sheet use.
inline QLineEdit *namedLineEdit(const char *objectName, QWidget *parent, int maxLength = 32767)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(objectName));
    edit->setMaxLength(maxLength);
    return edit;
}
