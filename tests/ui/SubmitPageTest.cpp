// The pages "Step3 Submit" and "Submit Results" in the real window: the buttons, the
// speed display, the counters and the status log through a run, stepping through and
// printing reports, and the help buttons.

#include "core/data/SecondClock.h"
#include "core/workspace/Workspace.h"
#include "ui/reports/ResultsPage.h"
#include "support/RunFixture.h"
#include "support/Settle.h"
#include "support/WindowFixture.h"
#include "ui/widgets/FrameBatch.h"

#include <QCheckBox>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextList>
#include <QTextEdit>
#include <QTest>
#include <QTimer>

namespace {

using Answer = LocalHttpServer::Answer;
using Kind = ScriptedDialogs::Kind;
using Shown = ScriptedDialogs::Shown;

// Shared ground for the tests of both pages. The template is copied before each test, but the
// window is not built until the test calls open(), so a test can still add engines, sessions and
// reports for start-up to read.
class SubmitPageTest : public WindowFixture
{
protected:
    void SetUp() override { fx.copyTemplate(); }

    // Call before open(). Writes engines that differ in name alone and all post to the same path
    // of the local server, plus one session, S1. Numbers are padded to two digits, 1 giving e01
    // and 10 giving e10, so that text order equals number order; unpadded, e10 would sort before
    // e2.
    void writeEngines(int count, const QByteArray &path)
    {
        QList<QByteArray> lines;
        for (int i = 1; i <= count; ++i)
            lines << serverEngine(server, "e" + QByteArray::number(i).rightJustified(2, '0'), path);
        fx.writeScrambled(QStringLiteral("data/data.vrk"), lines);
        fx.write(QStringLiteral("data/session/session.vrx"), "[List]\r\n0=S1\r\n");
        fx.write(QStringLiteral("data/session/S1.vrx"), "[S1]\r\nurl=http://my.site.example/\r\ntitle=Mine\r\n");
    }
    // Needs an open window and the session from writeEngines(): row 0 of SesList2 is S1.
    void queueFirstSession()
    {
        selectRows("SesList2", {0});
        press("SpeedButton3");
    }
    // Lets events run in up to 400 short rounds and then gives up, so a stuck run fails the
    // caller's assertion instead of blocking the suite. It returns at once when the run is idle,
    // so start the run first.
    bool waitUntilIdle()
    {
        for (int i = 0; i < 400 && !ws().run.isIdle(); ++i)
            settle(10);
        return ws().run.isIdle();
    }
    QString label(const char *name) const { return find<QLabel>(name)->text(); }
    bool enabled(const char *name) const { return find<QWidget>(name)->isEnabled(); }

    LocalHttpServer server;
};

} // namespace

TEST_F(SubmitPageTest, TheButtonsCountersAndLogFollowTheRun)
{
    server.setDefaultAnswer(Answer::of(Answer::Kind::Hang));
    writeEngines(10, "/form");
    open();
    queueFirstSession();
    EXPECT_TRUE(enabled("SubStart"));
    EXPECT_FALSE(enabled("SubPause"));
    EXPECT_FALSE(enabled("SubStop"));
    EXPECT_EQ(label("Panel21"), QStringLiteral("25"));
    // Before any run the bars are empty and still: a bar without a range would be busy.
    for (const char *bar : {"Bar1", "Bar2", "Bar3", "Bar4"}) {
        EXPECT_GT(find<QProgressBar>(bar)->maximum(), find<QProgressBar>(bar)->minimum()) << bar;
        EXPECT_EQ(find<QProgressBar>(bar)->value(), 0) << bar;
    }

    press("SubStart");
    // The counters and the log are drawn once a frame.
    settle(FrameBatch::FrameMs + 20);
    EXPECT_FALSE(enabled("SubStart"));
    EXPECT_TRUE(enabled("SubPause"));
    EXPECT_TRUE(enabled("SubStop"));
    EXPECT_EQ(label("Panel21"), QStringLiteral("5"));
    EXPECT_EQ(label("Website"), QStringLiteral("http://my.site.example/"));
    EXPECT_EQ(label("Posting_to"), QStringLiteral("5"));
    EXPECT_FALSE(enabled("Classifieds"));
    EXPECT_FALSE(enabled("SearchEngines"));
    EXPECT_TRUE(find<SecondClock>("Timer1")->isRunning());

    // Nine lines of start and batch step, then two per request: the log shows the last 18.
    const QStringList lines = find<QPlainTextEdit>("Memo3")->toPlainText().split(u'\n');
    ASSERT_EQ(lines.size(), 18);
    EXPECT_EQ(lines.first(), QStringLiteral(" "));
    EXPECT_EQ(lines[1], QStringLiteral("Starting Submission for http://my.site.example/"));
    EXPECT_EQ(lines.last(), QStringLiteral("5 Contacting: e05"));

    // Beside the counters: what the run waits for, counting down to the time-out.
    EXPECT_EQ(label("WaitingFor"), QStringLiteral("Waiting for 5 answers, time-out in 61 s"));
    for (int tick = 0; tick < 18; ++tick)
        window->workspace().run.Timer1Timer();
    EXPECT_EQ(label("WaitingFor"), QStringLiteral("Waiting for 5 answers, time-out in 43 s"));

    press("SubStop");
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_TRUE(label("WaitingFor").isEmpty());
    EXPECT_TRUE(enabled("SubStart"));
    EXPECT_FALSE(enabled("SubStop"));
    EXPECT_TRUE(enabled("Classifieds"));
    EXPECT_FALSE(find<SecondClock>("Timer1")->isRunning());
    EXPECT_EQ(label("Failed"), QStringLiteral("5"));
    EXPECT_EQ(label("Successfull"), QStringLiteral("0"));
    EXPECT_EQ(find<QProgressBar>("Bar4")->value(), 5);
    EXPECT_EQ(find<QProgressBar>("Bar2")->value(), 5);
}

TEST_F(SubmitPageTest, TheBarsEndFullAfterEachSessionOfARun)
{
    server.setDefaultAnswer(Answer::status("HTTP/1.0 302 Found"));
    writeEngines(3, "/form");
    fx.write(QStringLiteral("data/session/session.vrx"), "[List]\r\n0=S1\r\n1=S2\r\n");
    fx.write(QStringLiteral("data/session/S2.vrx"), "[S2]\r\nurl=http://two.example/\r\n");
    open();
    selectRows("SesList2", {0, 1});
    press("SpeedButton3");
    press("SubStart");
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(label("Website"), QStringLiteral("http://two.example/"));
    for (const char *bar : {"Bar1", "Bar2", "Bar3"}) {
        EXPECT_EQ(find<QProgressBar>(bar)->value(), 3) << bar;
        EXPECT_EQ(find<QProgressBar>(bar)->maximum(), 3) << bar;
    }
    EXPECT_EQ(find<QProgressBar>("Bar4")->value(), 0);
}

// Each form page read first (as a browser does), or the records as stored: the box, and
// the setting it starts from.
TEST_F(SubmitPageTest, TheLiveFormsBoxChoosesHowRecordsAreSent)
{
    writeEngines(1, "/form");
    open();
    auto *box = find<QCheckBox>("LiveForms");
    EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(ws().run.liveForms());
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_FALSE(ws().run.liveForms());
    EXPECT_EQ(label("NeedsPerson"), QStringLiteral("0"));

    fx.write(QStringLiteral("rkd.ini"), fx.read(QStringLiteral("rkd.ini")).replace("LiveForms=1", "LiveForms=0"));
    open();
    EXPECT_FALSE(find<QCheckBox>("LiveForms")->isChecked());
    EXPECT_FALSE(ws().run.liveForms());
}

// The speeds are uneven steps, not a fixed amount: from the 25 of an idle window Slower goes down
// 15 to 10, while two presses of Faster climb 40, to 50.
TEST_F(SubmitPageTest, SlowerAndFasterChangeTheSpeedDisplay)
{
    writeEngines(1, "/form");
    open();
    press("Slower");
    EXPECT_EQ(label("Panel21"), QStringLiteral("10"));
    press("Faster");
    press("Faster");
    EXPECT_EQ(label("Panel21"), QStringLiteral("50"));
}

TEST_F(SubmitPageTest, TheEndOfARunShowsItsReport)
{
    server.setDefaultAnswer(Answer::status("HTTP/1.0 302 Found"));
    writeEngines(2, "/form");
    fx.write(QStringLiteral("reports/older.htm"), "<b>older</b>");
    open();
    queueFirstSession();
    press("SubStart");
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_TRUE(find<QTextBrowser>("Lite1")->toPlainText().contains(QStringLiteral("Submission report for S1")));
    // Names sort without regard to case: by character code "S1.htm" would come before "older.htm".
    // The new report is named after its session and is listed without reopening the window.
    EXPECT_EQ(rows("reports"), (QStringList{QStringLiteral("older.htm"), QStringLiteral("S1.htm")}));
    // Two presses reach the last of two rows from any starting point, since stepping stops at the
    // end.
    press("FarwardButton");
    press("FarwardButton");
    EXPECT_EQ(label("Label20"), QStringLiteral("S1.htm"));
}

TEST_F(SubmitPageTest, StepsThroughTheReportsInNameOrder)
{
    for (const char *name : {"c.htm", "a.htm", "B.htm"})
        fx.write(QStringLiteral("reports/") + QLatin1String(name), QByteArray("<p>report ") + name + "</p>");
    fx.write(QStringLiteral("reports/notes.txt"), "plain notes");
    open();
    // By character code "B.htm" would lead. The list holds all files of the folder, not just .htm
    // ones.
    EXPECT_EQ(rows("reports"), (QStringList{QStringLiteral("a.htm"), QStringLiteral("B.htm"), QStringLiteral("c.htm"),
                                            QStringLiteral("notes.txt")}));
    const auto shown = [&] { return find<QTextBrowser>("Lite1")->toPlainText(); };

    press("FarwardButton"); // nothing selected: the first, then one on
    EXPECT_EQ(label("Label20"), QStringLiteral("B.htm"));
    EXPECT_EQ(shown(), QStringLiteral("report B.htm"));
    // The first press goes from B.htm to a.htm; the second has nowhere to go and stays there.
    press("BackButton");
    press("BackButton");
    EXPECT_EQ(label("Label20"), QStringLiteral("a.htm"));
    EXPECT_EQ(shown(), QStringLiteral("report a.htm"));
    // Three presses lead from a.htm to notes.txt, and the fourth stays on the last row.
    for (int i = 0; i < 4; ++i)
        press("FarwardButton");
    EXPECT_EQ(label("Label20"), QStringLiteral("notes.txt"));
    EXPECT_EQ(shown(), QStringLiteral("plain notes"));

    // A report deleted since the list was read: the name shows, the viewer keeps its page.
    QFile::remove(fx.path(QStringLiteral("reports/c.htm")));
    press("BackButton");
    EXPECT_EQ(label("Label20"), QStringLiteral("c.htm"));
    EXPECT_EQ(shown(), QStringLiteral("plain notes"));
    EXPECT_EQ(dialogs.errors(),
              QStringList{QStringLiteral("Can't locate file: %1").arg(fx.path(QStringLiteral("reports/c.htm")))});
    EXPECT_TRUE(dialogs.shown().size() == 1);
}

// A long report is read on a thread and shown whole, its lines as paragraphs of their own
// (a list item keeps its lines), and printed once it is shown; one read while the page is
// out of sight goes into the viewer when the page comes into sight; a report asked for
// meanwhile wins.
TEST_F(SubmitPageTest, ALongReportShowsWholeOnceReadAndOneAskedForMeanwhileWins)
{
    QByteArray report = "<center><font color=\"#0000FF\">Starting</font></center>";
    for (int i = 0; i < 20000; ++i)
        report += "\n<br>engine" + QByteArray::number(i) + " Status: <b>OK</b>";
    report += "<ul><li>one<br>two</li></ul>";
    fx.write(QStringLiteral("reports/a.htm"), "<p>short</p>");
    fx.write(QStringLiteral("reports/b.htm"), report);
    open();
    ResultsPage *page = window->resultsPage();
    QTextBrowser *viewer = find<QTextBrowser>("Lite1");

    const QString pdf = fx.path(QStringLiteral("printed.pdf"));
    page->setPrintToPdf(pdf);
    window->notebook()->setCurrentIndex(TTamblin::Submit);
    press("FarwardButton"); // nothing selected: the first, then one on
    EXPECT_EQ(label("Label20"), QStringLiteral("b.htm"));
    press("PrintR"); // printed once it is shown, not the page shown before
    ASSERT_TRUE(waitUntil([&] { return !page->isLoadingReport(); }));
    EXPECT_TRUE(viewer->toPlainText().isEmpty());
    EXPECT_FALSE(QFile::exists(pdf));
    window->notebook()->setCurrentIndex(TTamblin::Results);
    EXPECT_TRUE(QFile::exists(pdf));
    QTextDocument whole;
    whole.setHtml(QString::fromUtf8(report));
    EXPECT_EQ(viewer->toPlainText(), whole.toPlainText());
    EXPECT_GT(viewer->document()->blockCount(), 20000);
    const QTextBlock item = viewer->document()->lastBlock();
    ASSERT_NE(item.textList(), nullptr);
    EXPECT_EQ(item.text(), QStringLiteral("one\u2028two"));

    press("BackButton"); // a.htm
    press("FarwardButton"); // b.htm again, read on a thread
    press("BackButton"); // a.htm, at once
    ASSERT_TRUE(waitUntil([&] { return !page->isLoadingReport(); }));
    EXPECT_EQ(viewer->toPlainText(), QStringLiteral("short"));
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

TEST_F(SubmitPageTest, SteppingWithoutReportsSaysSo)
{
    // Removed and made again, so the folder exists but is empty: the case under test is no
    // reports, not a missing folder.
    QDir(fx.path(QStringLiteral("reports"))).removeRecursively();
    QDir().mkpath(fx.path(QStringLiteral("reports")));
    open();
    press("FarwardButton");
    EXPECT_EQ(dialogs.shown(), (QList<ScriptedDialogs::Shown>{{Kind::Warn, QStringLiteral("No Reports"),
                                                               QStringLiteral("There ar no Reports to open")}}));
}

TEST_F(SubmitPageTest, PrintingPrintsTheTextTheViewerShows)
{
    fx.write(QStringLiteral("reports/a.htm"), "<h3>Report</h3><br>line one<br>line <b>two</b>");
    open();
    press("FarwardButton");
    const QString pdf = fx.path(QStringLiteral("printed.pdf"));
    // Sends the print job to a file, so the test needs no printer.
    window->resultsPage()->setPrintToPdf(pdf);
    press("PrintR");
    QTextBrowser *viewer = find<QTextBrowser>("Lite1");
    EXPECT_FALSE(viewer->textCursor().hasSelection());

    // What the printer got: the viewer's text, line for line, in a job of that title.
    const auto output = [](const QString &program, const QStringList &args) {
        QProcess process;
        process.start(program, args);
        EXPECT_TRUE(process.waitForFinished(20000)) << program.toStdString();
        return QString::fromUtf8(process.readAllStandardOutput());
    };
    QStringList printed;
    for (const QString &line : output(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).split(u'\n')) {
        // pdftotext marks page ends with a form feed, which would otherwise count as a line of
        // text. Indentation is dropped too, as the layout is not compared.
        const QString text = line.trimmed().remove(u'\f');
        if (!text.isEmpty())
            printed << text;
    }
    // (pdftotext gives no blank lines)
    EXPECT_EQ(printed, viewer->toPlainText().split(u'\n', Qt::SkipEmptyParts));
    // The fixed list is needed besides the comparison with the viewer, because an empty page and
    // an empty viewer would also match. Bold text inside a line must not split it.
    EXPECT_EQ(printed, (QStringList{QStringLiteral("Report"), QStringLiteral("line one"), QStringLiteral("line two")}));
    EXPECT_TRUE(output(QStringLiteral("pdfinfo"), {pdf})
                    .contains(QRegularExpression(QStringLiteral("^Title: +Submission Report$"),
                                                 QRegularExpression::MultilineOption)));
}

// The page keeps the report's layout (a centred heading, a table's cells side by side)
// and leaves margins: measured on the words of the PDF, by their boxes in points.
TEST_F(SubmitPageTest, PrintingKeepsTheReportsLayoutWithinMargins)
{
    fx.write(QStringLiteral("reports/a.htm"), "<h3><center>Centred heading</center></h3>"
                                              "<table><tr><td>alpha</td><td>Status: OK</td></tr></table>left line");
    open();
    press("FarwardButton");
    const QString pdf = fx.path(QStringLiteral("printed.pdf"));
    window->resultsPage()->setPrintToPdf(pdf);
    press("PrintR");

    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(process.waitForFinished(20000));
    const QString boxes = QString::fromUtf8(process.readAllStandardOutput());
    const QRegularExpressionMatch page =
        QRegularExpression(QStringLiteral("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\"")).match(boxes);
    ASSERT_TRUE(page.hasMatch()) << boxes.toStdString();
    const double width = page.captured(1).toDouble();
    const double height = page.captured(2).toDouble();
    struct Box
    {
        double xMin, yMin, xMax, yMax;
    };
    QHash<QString, Box> words;
    const QRegularExpression word(QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" "
                                                 "yMax=\"([0-9.]+)\">([^<]*)</word>"));
    for (const QRegularExpressionMatch &m : word.globalMatch(boxes))
        words.insert(m.captured(5), {m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                                     m.captured(4).toDouble()});
    ASSERT_EQ(words.size(), 7) << boxes.toStdString();

    const double margin = 15 / 25.4 * 72 - 1; // 15 mm, in points
    for (auto it = words.cbegin(); it != words.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        EXPECT_GE(it->xMin, margin);
        EXPECT_GE(it->yMin, margin);
        EXPECT_LE(it->xMax, width - margin);
        EXPECT_LE(it->yMax, height - margin);
    }
    // The heading stands in the middle of the page; the body begins at the left margin.
    EXPECT_NEAR((words[QStringLiteral("Centred")].xMin + words[QStringLiteral("heading")].xMax) / 2, width / 2, 10);
    EXPECT_LT(words[QStringLiteral("left")].xMin, margin + 10);
    // The table's two cells on one line, side by side.
    EXPECT_NEAR(words[QStringLiteral("alpha")].yMin, words[QStringLiteral("Status:")].yMin, 1);
    EXPECT_GT(words[QStringLiteral("Status:")].xMin, words[QStringLiteral("alpha")].xMax);
}

TEST_F(SubmitPageTest, WithoutAPrinterTheReportIsOfferedAsAPdfFile)
{
    fx.write(QStringLiteral("reports/a.htm"), "<h3>Report</h3>line one");
    open();
    press("FarwardButton");
    // Forces the branch without a printer whatever the test machine has installed.
    window->resultsPage()->setNoDefaultPrinter();
    const Shown offer{Kind::Question, QStringLiteral("Print"),
                      QStringLiteral("This machine has no default printer.\n"
                                     "Do you wish to save the report as a PDF file instead?")};
    // Declined: nothing is written.
    dialogs.answer(false);
    press("PrintR");
    // The question stands alone: after a refusal no file dialog follows.
    EXPECT_EQ(dialogs.shown(), QList<Shown>{offer});

    // Accepted: the PDF goes where the user chose, proposed beside the reports.
    dialogs.clear();
    const QString pdf = fx.path(QStringLiteral("a.pdf"));
    dialogs.answer(true);
    dialogs.chooseFile(pdf);
    press("PrintR");
    // The proposed name comes from the report on show, a.htm becoming a.pdf.
    EXPECT_EQ(dialogs.lastFileRequest().fileName, QStringLiteral("a.pdf"));
    EXPECT_EQ(dialogs.lastFileRequest().patterns, QStringList{QStringLiteral("*.pdf")});
    EXPECT_TRUE(fx.read(QStringLiteral("a.pdf")).startsWith("%PDF"));
    ASSERT_EQ(dialogs.shown().size(), 3);
    EXPECT_EQ(dialogs.shown()[0], offer);
    EXPECT_EQ(dialogs.shown()[1].kind, Kind::SaveFile);
    EXPECT_EQ(dialogs.shown()[2],
              (Shown{Kind::Information, QStringLiteral("Print"), QStringLiteral("The report was saved as ") + pdf}));
}

TEST_F(SubmitPageTest, HelpButtonsOpenTheirHelpPages)
{
    open();
    // Both buttons lead to the same notebook page and the same viewer, so the loaded file is what
    // tells them apart. Just the end of the path is compared, as the directory belongs to the
    // fixture.
    for (const auto &[button, file] : {std::pair{"SubHelp", "submit.htm"}, std::pair{"ResHelp", "results.htm"}}) {
        press(button);
        EXPECT_EQ(window->notebook()->currentIndex(), TTamblin::Help);
        EXPECT_TRUE(find<QTextBrowser>("Help1")->source().toLocalFile().endsWith(QLatin1String(file))) << file;
    }
    EXPECT_TRUE(dialogs.shown().isEmpty());
}
