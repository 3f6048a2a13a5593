#include "Memos.h"

#include "core/data/TextCodec.h"
#include "core/data/TextLines.h"

#include <QGroupBox>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QStringList>
#include <QVBoxLayout>

QPlainTextEdit *namedMemo(const char *objectName, QWidget *parent)
{
    auto *edit = new QPlainTextEdit(parent);
    edit->setObjectName(QString::fromLatin1(objectName));
    edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    return edit;
}

QList<QByteArray> memoLines(const QPlainTextEdit *memo)
{
    return splitLines(typedBytes(memo->toPlainText()), NulByte::IsText);
}

void showLines(QPlainTextEdit *memo, const QList<QByteArray> &lines)
{
    if (memoLines(memo) == lines)
        return;
    QStringList texts;
    for (const QByteArray &line : lines)
        texts << shownText(line);
    const QString text = texts.join(u'\n');
    if (memo->toPlainText() == text)
        return;
    const QSignalBlocker block(memo);
    memo->setPlainText(text);
}

QGroupBox *memoGroup(const QString &title, QPlainTextEdit *memo, QWidget *parent)
{
    auto *box = new QGroupBox(title, parent);
    (new QVBoxLayout(box))->addWidget(memo);
    return box;
}
