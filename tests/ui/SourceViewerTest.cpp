// The source window: colouring of form markup, the fetch of an engine's page from the
// local server with its status texts and Abort, and the menu that copies a variable name
// into the engine editor.

#include "ui/mainwindow/TTamblin.h"
#include "core/workspace/Workspace.h"
#include "ui/engines/SourceHighlighter.h"
#include "ui/engines/TSource.h"
#include "support/Printers.h"
#include "support/Settle.h"
#include "localweb/LocalHttpServer.h"
#include "support/WindowFixture.h"

#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The colour each character of each line gets, as a string: "f" form colour, "b" blue,
// "." none.
QStringList colours(const QString &text)
{
    // Works on a bare document without a window. The highlighter is declared after the document,
    // so it is destroyed first and never outlives the text it colours.
    QTextDocument document;
    SourceHighlighter highlighter(&document);
    document.setPlainText(text);
    // Colours the text at once, so that the formats can be read below without a turn of the event
    // loop.
    highlighter.rehighlight();
    QStringList lines;
    for (QTextBlock block = document.firstBlock(); block.isValid(); block = block.next()) {
        // The length of a block counts the separator at its end, so one is taken off. An empty
        // line has length 1 and gives an empty string.
        QString line(block.length() - 1, u'.');
        for (const QTextLayout::FormatRange &range : block.layout()->formats()) {
            const QColor colour = range.format.foreground().color();
            // A colour that is neither of the two known ones becomes "?", which no expected string
            // contains, so it cannot pass unnoticed.
            const QChar mark = colour == SourceHighlighter::formColour()   ? u'f'
                               : colour == SourceHighlighter::wordColour() ? u'b'
                                                                           : u'?';
            for (int i = range.start; i < range.start + range.length && i < line.size(); ++i)
                line[i] = mark;
        }
        lines << line;
    }
    return lines;
}

QString repeat(char mark, int n)
{
    return QString(n, QChar::fromLatin1(mark));
}

} // namespace

// The markup words are known in certain spellings: "METHOD=" and "method=" are coloured, "Method="
// is not. A tag or a text area left open at the end of a line goes on colouring in the next one,
// which the cases with line breaks check.
TEST(SourceHighlighter, ColoursFormMarkupInOneCaseOnly)
{
    struct Case
    {
        QString text;
        QStringList expected;
    };
    // In the first case "<FORM " gives six f, "METHOD=" seven b and "POST>" five f, and the x
    // after the tag has no colour. With "<textarea>" the text up to the closing tag is coloured
    // too; with "<TEXTAREA>" just the tags are.
    const QList<Case> cases{
        {QStringLiteral("<FORM METHOD=POST>x"), {QStringLiteral("ffffffbbbbbbbfffff.")}},
        {QStringLiteral("<FORM Method=POST>"), {repeat('f', 18)}},
        {QStringLiteral("<form method=post>"), {QStringLiteral("ffffffbbbbbbbfffff")}},
        {QStringLiteral("<Form method=post>"), {QStringLiteral("......bbbbbbb.....")}},
        {QStringLiteral("<input type=text name=url>"), {repeat('f', 17) + repeat('b', 5) + repeat('f', 4)}},
        {QStringLiteral("</SELECT><Select>"), {repeat('f', 9) + repeat('.', 8)}},
        {QStringLiteral("<OPTION>a<option value=1>b<Option>"),
         {repeat('b', 8) + u'.' + repeat('b', 16) + u'.' + repeat('.', 8)}},
        {QStringLiteral("<TEXTAREA>x</TEXTAREA><textarea rows=2>"),
         {repeat('f', 10) + u'.' + repeat('f', 11) + repeat('.', 17)}},
        {QStringLiteral("<textarea>line one"), {repeat('f', 18)}},
        {QStringLiteral("<a href=x>name=action=</a>"), {QStringLiteral("..........bbbbbbbbbbbb....")}},
        {QStringLiteral("<input\ntype=hidden> after\n<p>"),
         {repeat('f', 6), repeat('f', 12) + repeat('.', 6), QStringLiteral("...")}},
        {QStringLiteral("<textarea>one\ntwo</textarea>z\nend"),
         {repeat('f', 13), repeat('f', 14) + u'.', QStringLiteral("...")}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(colours(c.text), c.expected) << c.text.toStdString();
}

namespace {

class SourceViewerTest : public WindowFixture
{
protected:
    void SetUp() override
    {
        fx.copyTemplate();
        // Writes an engine list with one entry, "served", whose address leads to the local server.
        // It has to be in place before open(), and the server, being a member, already exists and
        // knows its port.
        fx.writeScrambled(QStringLiteral("data/data.vrk"), {engineLine("served", {server.url("/form.htm")})});
        open();
        window->notebook()->setCurrentIndex(TTamblin::EngineDatabase);
        source = window->sourceWindow();
    }

    QString status() const { return source->findChild<QLabel *>(QStringLiteral("StatusPanel1"))->text(); }
    QPushButton *abortButton() const { return source->findChild<QPushButton *>(QStringLiteral("Abort")); }
    QString shownSource() const { return source->sourceBox()->toPlainText(); }

    // Presses "Source" and waits until the fetch has ended.
    void fetch()
    {
        // The spy is made before the press so that a fetch that ends at once is still counted.
        // wait() sees only signals sent after it is called, hence the look at count() first.
        QSignalSpy finished(&ws().pageSource, &PageSource::finished);
        press("VSource");
        ASSERT_TRUE(finished.count() > 0 || finished.wait(10000));
    }

    LocalHttpServer server;
    TSource *source = nullptr;
};

} // namespace

TEST_F(SourceViewerTest, ShowsTheFetchedSourceWithItsProgress)
{
    // The body comes in two parts of 16 and 8 bytes, with two kinds of line end, so both the
    // joining of the parts and the line ends are put to the test.
    server.setAnswer("/form.htm",
                     LocalHttpServer::Answer::status("HTTP/1.0 200 Fine", {"<html>\r\n<form>\r\n", "</form>\n"}));
    QSignalSpy statuses(&ws().pageSource, &PageSource::statusChanged);
    fetch();
    EXPECT_TRUE(source->isVisible());
    EXPECT_EQ(source->windowTitle(), QStringLiteral("Source"));
    EXPECT_EQ(source->findChild<QLabel *>(QStringLiteral("Label2"))->text(), QStringLiteral("served"));
    // The box shows each CR LF as one line break, so its text has 22 characters where 24 bytes
    // came in.
    EXPECT_EQ(shownSource(), QStringLiteral("<html>\n<form>\n</form>\n"));
    // The form tag of the second line is coloured.
    const QList<QTextLayout::FormatRange> formats =
        source->sourceBox()->document()->findBlockByNumber(1).layout()->formats();
    // One range is expected: the tag fills its line, and the first line, "<html>", is not form
    // markup. The assert guards the index below.
    ASSERT_EQ(formats.size(), 1);
    EXPECT_EQ(formats[0].format.foreground().color(), SourceHighlighter::formColour());
    QStringList seen;
    for (const QList<QVariant> &args : statuses)
        seen << args.at(0).toString();
    // How many "Loading" texts appear depends on how the bytes arrive, so just the first two and
    // the last two are compared. At least four are needed for these places not to overlap.
    ASSERT_GE(seen.size(), 4);
    EXPECT_EQ(seen.first(), QStringLiteral("Contacting.. served"));
    EXPECT_EQ(seen.at(1), QStringLiteral("Connected..."));
    // The number is that of the bytes received, carriage returns included: 8 + 8 + 8.
    EXPECT_EQ(seen.at(seen.size() - 2), QStringLiteral("Loading Source (24)"));
    // "Fine" is the reason phrase from the server's status line, taken over as it came.
    EXPECT_EQ(seen.last(), QStringLiteral("Done..Fine"));
    EXPECT_FALSE(abortButton()->isEnabled());
    EXPECT_TRUE(dialogs.errors().isEmpty());

    // Close hides the window, which keeps its source.
    QTest::mouseClick(source->findChild<QPushButton *>(QStringLiteral("Button1")), Qt::LeftButton);
    EXPECT_FALSE(source->isVisible());
    EXPECT_EQ(shownSource(), QStringLiteral("<html>\n<form>\n</form>\n"));
}

TEST_F(SourceViewerTest, AFailureIsShownAfterWhatArrived)
{
    // No engine shown: the empty address fails.
    press("BaseClear");
    fetch();
    EXPECT_TRUE(shownSource().isEmpty());
    // One message for the failed fetch and no second one on its heels. Its wording is left open.
    ASSERT_EQ(dialogs.errors().size(), 1);

    // Aborting a slow page shows the part received, then the abort.
    dialogs.clear();
    // Picks the engine again, because BaseClear emptied the form from which the address is taken.
    clickRow("KeyList", 0);
    LocalHttpServer::Answer slow = LocalHttpServer::Answer::status("HTTP/1.0 200 OK", {"part one\r\n", "part two\r\n"});
    // The pause between the parts leaves time for the abort to arrive after "part one" and before
    // "part two".
    slow.chunkDelayMs = 400;
    server.setAnswer("/form.htm", slow);
    // fetch() is not used here, because the state of the Abort button has to be seen between the
    // start and the end.
    QSignalSpy finished(&ws().pageSource, &PageSource::finished);
    // The first "Loading" text means that some of the page has arrived, so pressing Abort from
    // here gives a page cut in its middle. The source window is the context object, so the
    // connection ends with it.
    QObject::connect(&ws().pageSource, &PageSource::statusChanged, source, [this](const QString &text) {
        if (text.startsWith(QStringLiteral("Loading")))
            QTest::mouseClick(abortButton(), Qt::LeftButton);
    });
    press("VSource");
    // The press returns while the fetch is still running, and the button is live from that moment
    // on.
    EXPECT_TRUE(abortButton()->isEnabled());
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(shownSource(), QStringLiteral("part one\n"));
    EXPECT_EQ(dialogs.errors(), QStringList{QStringLiteral("Aborted")});
    EXPECT_FALSE(abortButton()->isEnabled());
}

TEST_F(SourceViewerTest, APageThatGoesOnIsCutAtItsCap)
{
    const QByteArray megabyte(1024 * 1024, 'a');
    // Twenty parts of one megabyte each, four more than the cap. The list shares one array, so the
    // page does not take twenty megabytes here.
    server.setAnswer("/form.htm", LocalHttpServer::Answer::status("HTTP/1.0 200 OK", QList<QByteArray>(20, megabyte)));
    QSignalSpy finished(&ws().pageSource, &PageSource::finished);
    // Starts the fetch at the workspace and not through the button, as the bytes handed over by
    // the signal are what is measured.
    ws().pageSource.Source("served", server.url("/form.htm"));
    ASSERT_TRUE(finished.wait(20000));
    // The size must be exactly the cap, not the cap plus the rest of the last read. The signal
    // still comes, so a page cut short ends like any other fetch.
    EXPECT_EQ(finished.at(0).at(0).toByteArray().size(), 16 * 1024 * 1024);
    EXPECT_EQ(dialogs.errors(),
              QStringList{QStringLiteral("The page is larger than 16 MB: only its first 16 MB were read.")});
}

TEST_F(SourceViewerTest, ALargePageIsShownSliceBySliceInLinesOfBoundedLength)
{
    // Five slices are more than one step of filling can show, so the half-filled state can be
    // seen.
    constexpr qsizetype Size = 5 * TSource::SliceChars;
    server.setAnswer("/form.htm",
                     LocalHttpServer::Answer::status("HTTP/1.0 200 OK", {"<form>\r\n" + QByteArray(Size, 'a')}));
    fetch();
    // The window goes on answering while the box fills.
    EXPECT_TRUE(source->isFilling());
    // The fetch is over at this point but the box is not yet full: the end of loading and the end
    // of filling are two different moments.
    EXPECT_LT(shownSource().size(), Size);
    // qWait runs the event loop, which the filling needs in order to go on. The count ends the
    // loop after about 30 seconds if it never finishes.
    for (int i = 0; i < 3000 && source->isFilling(); ++i)
        QTest::qWait(10);
    ASSERT_FALSE(source->isFilling());
    const QStringList lines = shownSource().split(u'\n');
    // The division rounds up: 10 characters at 4 to a line would give (10 + 3) / 4 = 3 lines. The
    // 1 in front is the line with "<form>".
    ASSERT_EQ(lines.size(), 1 + (Size + TSource::MaxShownLine - 1) / TSource::MaxShownLine);
    EXPECT_EQ(lines[0], QStringLiteral("<form>"));
    EXPECT_EQ(lines[1], QString(TSource::MaxShownLine, u'a'));
    // Breaking the long line may add line breaks but must not lose or repeat a character.
    EXPECT_EQ(shownSource().count(u'a'), Size);
    EXPECT_TRUE(dialogs.errors().isEmpty());
}

TEST_F(SourceViewerTest, TheMenuCopiesTheSelectionIntoTheEditor)
{
    server.setAnswer("/form.htm", LocalHttpServer::Answer::status("HTTP/1.0 200 OK", {"<input name=contact_email>"}));
    fetch();
    QPlainTextEdit *box = source->sourceBox();
    QTextCursor cursor(box->document());
    // "<input name=" is 12 characters long and "contact_email" 13, so the selection runs from 12
    // to 25.
    cursor.setPosition(12);
    cursor.setPosition(25, QTextCursor::KeepAnchor);
    box->setTextCursor(cursor);
    ASSERT_EQ(cursor.selectedText(), QStringLiteral("contact_email"));

    QStringList submenus;
    QAction *copyToEmail = nullptr;
    // Walks one level of submenus and looks for the entry by its text. Entries without a submenu
    // are passed over and do not appear in the list of titles.
    for (QAction *action : source->popupMenu()->actions()) {
        if (QMenu *menu = action->menu()) {
            submenus << action->text();
            for (QAction *item : menu->actions()) {
                if (item->text() == QStringLiteral("Copy to Email: Var"))
                    copyToEmail = item;
            }
        }
    }
    EXPECT_EQ(submenus,
              (QStringList{QStringLiteral("Copy to Keyword Variables"), QStringLiteral("Copy to Contact Variables"),
                           QStringLiteral("Copy to Description Variables")}));
    // Stops the test here if the entry was not found, since the next line calls through the
    // pointer.
    ASSERT_TRUE(copyToEmail);
    copyToEmail->trigger();
    EXPECT_EQ(text("Email_Name"), QStringLiteral("contact_email"));
    // The copied name must reach the record of the editor as well as the field on screen, as the
    // record is kept apart from the widget.
    EXPECT_EQ(ws().editor.record()[EngineField::Email_Name], "contact_email");
    EXPECT_EQ(text("Site_Name"), QStringLiteral("served")); // the rest of the record stays
}

TEST_F(SourceViewerTest, AReasonPhraseIsShownAsTextNotMarkup)
{
    server.setAnswer("/form.htm", LocalHttpServer::Answer::status("HTTP/1.0 200 <img src=x.png>\x1b[2J", {"x"}));
    fetch();
    auto *label = source->findChild<QLabel *>(QStringLiteral("StatusPanel1"));
    // With its default format a label would take "<img ...>" for rich text and try to show a
    // picture. Plain text leaves the words of the server as they are.
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    // The escape byte becomes one space, and the "[2J" that followed it stays as ordinary text.
    EXPECT_EQ(label->text(), QStringLiteral("Done..<img src=x.png> [2J"));
}
