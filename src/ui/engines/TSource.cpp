#include "TSource.h"

#include "core/engines/EngineEditor.h"
#include "core/engines/PageSource.h"
#include "SourceHighlighter.h"
#include "core/data/RemoteText.h"
#include "core/data/TextCodec.h"
#include "ui/widgets/WindowPlacement.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Pairs a menu caption with the record field that its action fills.
struct CopyItem
{
    const char *text;
    EngineField field;
};

const CopyItem ContactItems[] = {
    {"Copy to First Name: Var", EngineField::Your_Name},   {"Copy to Last Name: Var", EngineField::Last_name},
    {"Copy to Email: Var", EngineField::Email_Name},       {"Copy to Company: Var", EngineField::Company_Name},
    {"Copy to Address1: Var", EngineField::Address1_name}, {"Copy to Address2: Var", EngineField::Address2_Name},
    {"Copy to City: Var", EngineField::City_Name},         {"Copy to State: Var", EngineField::State_Name},
    {"Copy to Zip: Var", EngineField::Zip_Name},           {"Copy to Phone: Var", EngineField::Phone_Name},
    {"Copy to Fax: Var", EngineField::Fax_Name},
};

const CopyItem DescriptionItems[] = {
    {"Copy to Cgi_Url", EngineField::cgi_url},
    {"Copy to Title: Var", EngineField::Title_Name},
    {"Copy to Url: Var", EngineField::Url_Name},
    {"Copy to Description: Var", EngineField::Desc_Name},
    {"Copy to Category: Var", EngineField::Catagory_Name},
};

} // namespace

TSource::TSource(PageSource &source, EngineEditor &editor, QWidget *parent)
    : QWidget(parent, Qt::Window),
      m_source(source),
      m_editor(editor)
{
    setObjectName(QStringLiteral("TSource"));
    setWindowTitle(QStringLiteral("Source"));
    // The main window's lists are green on black; blue markup needs a light ground.
    setStyleSheet(QStringLiteral("QPlainTextEdit#SourceBox { background-color: white; color: black; }"));
    resize(760, 520);

    m_sourceBox = new QPlainTextEdit(this);
    m_sourceBox->setObjectName(QStringLiteral("SourceBox"));
    m_sourceBox->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_sourceBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_sourceBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // With this policy the box emits customContextMenuRequested instead of opening its standard
    // menu, so m_popup can be shown in its place.
    m_sourceBox->setContextMenuPolicy(Qt::CustomContextMenu);
    // The document becomes the highlighter's parent and deletes it, so no pointer is kept.
    new SourceHighlighter(m_sourceBox->document());

    auto *bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("Panel1"));
    // The name and the status come from databases and servers: shown as text, never as
    // markup that the label would render (and load pictures for).
    m_name = new QLabel(bottom);
    m_name->setObjectName(QStringLiteral("Label2"));
    m_name->setTextFormat(Qt::PlainText);
    m_abort = new QPushButton(QStringLiteral("Abort"), bottom);
    m_abort->setObjectName(QStringLiteral("Abort"));
    m_abort->setEnabled(false);
    auto *close = new QPushButton(QStringLiteral("Close"), bottom);
    close->setObjectName(QStringLiteral("Button1"));
    auto *bottomRow = new QHBoxLayout(bottom);
    bottomRow->addWidget(m_name, 1);
    bottomRow->addWidget(m_abort);
    bottomRow->addWidget(close);

    auto *statusBar = new QStatusBar(this);
    statusBar->setObjectName(QStringLiteral("StatusBar1"));
    statusBar->setSizeGripEnabled(false);
    auto *first = new QLabel(QStringLiteral("Status:"), statusBar);
    first->setObjectName(QStringLiteral("StatusPanel0"));
    m_status = new QLabel(statusBar);
    m_status->setObjectName(QStringLiteral("StatusPanel1"));
    m_status->setTextFormat(Qt::PlainText);
    statusBar->addWidget(first);
    statusBar->addWidget(m_status, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_sourceBox, 1);
    layout->addWidget(bottom);
    layout->addWidget(statusBar);

    m_filler = new QTimer(this);
    // One shot of zero length fires when the event loop next gets round to it. fillSlice starts it
    // again after each slice that leaves text over, so painting and input get their turn in
    // between.
    m_filler->setSingleShot(true);
    m_filler->setInterval(0);
    connect(m_filler, &QTimer::timeout, this, &TSource::fillSlice);

    buildPopupMenu();
    // The position arrives in coordinates of the viewport, not of the box with its frame, hence
    // the mapping through the viewport.
    connect(m_sourceBox, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { m_popup->popup(m_sourceBox->viewport()->mapToGlobal(at)); });
    connect(m_abort, &QPushButton::clicked, &m_source, &PageSource::Abort);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(&m_source, &PageSource::started, this, &TSource::showStarted);
    connect(&m_source, &PageSource::statusChanged, m_status, &QLabel::setText);
    connect(&m_source, &PageSource::busyChanged, m_abort, &QPushButton::setEnabled);
    connect(&m_source, &PageSource::finished, this, &TSource::showSource);
}

// The actions connect straight to m_sourceBox, so the box must exist before this is called.
void TSource::buildPopupMenu()
{
    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("PopupMenu1"));
    m_popup->addAction(QStringLiteral("Select All"), m_sourceBox, &QPlainTextEdit::selectAll);
    m_popup->addAction(QStringLiteral("Copy"), m_sourceBox, &QPlainTextEdit::copy);
    m_popup->addAction(QStringLiteral("Paste"), m_sourceBox, &QPlainTextEdit::paste);
    // The field is captured by value because the action's lambda outlives both the loop variable
    // and this function.
    const auto addItem = [this](QMenu *menu, const QString &text, EngineField field) {
        menu->addAction(text, this, [this, field] { copySelectionTo(int(field)); });
    };
    QMenu *keywords = m_popup->addMenu(QStringLiteral("Copy to Keyword Variables"));
    for (int n = 1; n <= 16; ++n)
        addItem(keywords, QStringLiteral("Copy to Keyword%1: Var").arg(n), keywordField(n));
    QMenu *contact = m_popup->addMenu(QStringLiteral("Copy to Contact Variables"));
    for (const CopyItem &item : ContactItems)
        addItem(contact, QString::fromLatin1(item.text), item.field);
    QMenu *description = m_popup->addMenu(QStringLiteral("Copy to Description Variables"));
    for (const CopyItem &item : DescriptionItems)
        addItem(description, QString::fromLatin1(item.text), item.field);
}

void TSource::showStarted(const QByteArray &name)
{
    m_pending.clear();
    m_filled = 0;
    m_filler->stop();
    m_sourceBox->clear();
    m_name->setText(RemoteText::shownLine(name));
    showOver(this);
}

namespace {

// Every line break of the page, CR LF, LF or CR alone, ends a line of the box, and so does
// every MaxShownLine-th character of a line.
QString shownLines(const QByteArray &source, qsizetype maxLine)
{
    const QString text = shownText(source);
    QString lines;
    // Room for the text, one added break per maxLine characters and one spare: 10000 characters
    // with a limit of 4096 reserve 10003.
    lines.reserve(text.size() + text.size() / maxLine + 1);
    qsizetype run = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            // The LF of a CR LF pair is skipped here; otherwise each such line break would show an
            // extra empty line.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            lines += u'\n';
            run = 0;
            continue;
        }
        // A character of two UTF-16 units stays whole.
        if (run >= maxLine && !c.isLowSurrogate()) {
            // The break goes in before the character that would exceed the limit: with 4096, a
            // line of 10000 characters becomes 4096, 4096 and 1808. When the limit falls inside a
            // surrogate pair, the line takes the low half too and is 4097 units long.
            lines += u'\n';
            run = 0;
        }
        lines += c;
        ++run;
    }
    return lines;
}

} // namespace

void TSource::showSource(const QByteArray &source)
{
    // Emptied again here, since this may be called with text of an earlier page in the box.
    m_sourceBox->clear();
    // The box keeps no undo steps of its own filling; it starts a fresh history when full.
    m_sourceBox->setUndoRedoEnabled(false);
    m_pending = shownLines(source, MaxShownLine);
    m_filled = 0;
    // The first slice goes in at once, so a page that fits into one slice is complete when this
    // returns. An empty page also passes through and so reaches the end of fillSlice, where undo
    // is switched on again.
    fillSlice();
}

// Appends the next part of m_pending and either starts the timer for another turn or ends the
// filling. The characters before m_filled are in the box already.
void TSource::fillSlice()
{
    // With 150000 characters pending and none filled, end is 65536. If the last break before it is
    // at 65000, the slice is cut to 65001 characters and the next one starts right after that
    // break.
    qsizetype end = std::min(m_pending.size(), m_filled + SliceChars);
    if (end < m_pending.size()) {
        // A slice ends with a line, so that each line is laid out and coloured once.
        const qsizetype lineEnd = m_pending.lastIndexOf(u'\n', end - 1);
        // The backward search can run past the start of this slice, or find nothing and give -1.
        // Then the slice keeps its full length; moving end back would insert nothing or ask for a
        // negative length.
        if (lineEnd >= m_filled)
            end = lineEnd + 1;
    }
    // A separate cursor appends the text, so a selection the user has made in the meantime is not
    // replaced by it.
    QTextCursor cursor(m_sourceBox->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringView(m_pending).sliced(m_filled, end - m_filled).toString());
    // Must be moved on before isFilling is asked, as that compares it with the size of m_pending.
    m_filled = end;
    if (isFilling()) {
        m_filler->start();
        return;
    }
    m_pending.clear();
    m_filled = 0;
    m_sourceBox->setUndoRedoEnabled(true);
}

// A variable name is one word: the selection goes in as typed text, without line breaks.
void TSource::copySelectionTo(int field)
{
    // Qt returns the line breaks of a selection as U+2029 rather than as a newline, so those are
    // what is replaced: a selection over "na" and "me" on two lines gives "na me".
    QString text = m_sourceBox->textCursor().selectedText();
    text.replace(QChar::ParagraphSeparator, u' ');
    text.replace(QChar::LineSeparator, u' ');
    // The editor takes a whole record, so the current one is fetched, changed in one field and
    // handed back with the others as they were.
    TEngineRecord record = m_editor.record();
    record[EngineField(field)] = typedBytes(text.trimmed());
    m_editor.setRecord(record);
}
