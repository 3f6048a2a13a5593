#include "ResultsPage.h"

#include "core/reports/ReportList.h"
#include "core/data/Dialogs.h"
#include "core/data/FileIO.h"
#include "ui/widgets/HtmlFile.h"

#include <QBuffer>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QStandardPaths>
#include <QStringListModel>
#include <QStyle>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>
#include <utility>

namespace {

// The title of the print job, and of the PDF made in its place.
const QString DocName = QStringLiteral("Submission Report");
// Around the printed report on every page, in millimetres.
const QMarginsF PrintMargins(15, 15, 15, 15);

} // namespace

ResultsPage::ResultsPage(TReportList &reports, Dialogs &dialogs, QWidget *parent)
    : QWidget(parent),
      m_reports(reports),
      m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("ResultsPage"));
    auto *back = new QToolButton(this);
    back->setObjectName(QStringLiteral("BackButton"));
    back->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    back->setToolTip(QStringLiteral("Back"));
    auto *next = new QToolButton(this);
    next->setObjectName(QStringLiteral("FarwardButton"));
    next->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
    next->setToolTip(QStringLiteral("Next Report"));
    auto *help = new QPushButton(QStringLiteral("Help"), this);
    help->setObjectName(QStringLiteral("ResHelp"));
    help->setToolTip(QStringLiteral("Jump to help"));
    m_name = new QLabel(this);
    m_name->setTextFormat(Qt::PlainText); // a name or address is never markup
    m_name->setObjectName(QStringLiteral("Label20"));
    auto *print = new QPushButton(QStringLiteral("Print"), this);
    print->setObjectName(QStringLiteral("PrintR"));

    auto *toolBar = new QHBoxLayout;
    toolBar->addWidget(back);
    toolBar->addWidget(next);
    toolBar->addWidget(help);
    toolBar->addWidget(m_name, 1);
    toolBar->addWidget(print);

    auto *group = new QGroupBox(QStringLiteral("Finished Submissions Generated Reports"), this);
    m_viewer = new QTextBrowser(group);
    m_viewer->setObjectName(QStringLiteral("Lite1"));
    m_viewer->setOpenLinks(false);
    m_viewer->setStyleSheet(QStringLiteral("QTextBrowser { background: white; color: black; }"));
    m_viewer->document()->setDefaultFont(QFont(QStringLiteral("Times New Roman")));
    m_loader = new HtmlFileViewer(m_viewer);
    connect(m_loader, &HtmlFileViewer::failed, this, [this](const QString &message) {
        m_printWhenShown = false;
        m_dialogs.error(message);
    });
    connect(m_loader, &HtmlFileViewer::shown, this, [this] {
        if (std::exchange(m_printWhenShown, false))
            PrintReport();
    });
    // The file list is the page's working copy of the report names, not meant for use:
    // it is never shown.
    auto *list = new QListView(group);
    list->setObjectName(QStringLiteral("reports"));
    list->setVisible(false);
    m_names = new QStringListModel(list);
    list->setModel(m_names);
    auto *groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(m_viewer, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(toolBar);
    layout->addWidget(group, 1);

    connect(back, &QToolButton::clicked, this, [this] { StepReport(Direction::Backwards); });
    connect(next, &QToolButton::clicked, this, [this] { StepReport(Direction::Forwards); });
    connect(help, &QPushButton::clicked, this, [this] { Q_EMIT helpRequested(QStringLiteral("results.htm")); });
    connect(print, &QPushButton::clicked, this, &ResultsPage::PrintReport);
    connect(&m_reports, &TReportList::changed, this, [this] { m_names->setStringList(m_reports.names()); });
    m_names->setStringList(m_reports.names());
}

void ResultsPage::ShowReport(const QString &path)
{
    showingErrors(m_dialogs, [&] { m_loader->show(path); });
}

bool ResultsPage::isLoadingReport() const
{
    return m_loader->isLoading();
}

void ResultsPage::StepReport(Direction direction)
{
    if (m_reports.names().isEmpty()) {
        m_dialogs.warn(QStringLiteral("No Reports"), QStringLiteral("There ar no Reports to open"));
        return;
    }
    m_reports.step(direction == Direction::Backwards ? TReportList::Direction::Backwards
                                                     : TReportList::Direction::Forwards);
    const QString name = m_reports.names().at(m_reports.selected());
    m_name->setText(name);
    ShowReport(m_reports.folder() + u'/' + name);
}

void ResultsPage::PrintReport()
{
    // A report still being read is printed once it is shown, not the one shown before it.
    if (m_loader->isReading()) {
        m_printWhenShown = true;
        return;
    }
    if (!m_pdfPath.isEmpty()) {
        QPrinter printer;
        printer.setDocName(DocName);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_pdfPath);
        printOn(printer);
        return;
    }
    const QPrinterInfo defaultPrinter = QPrinterInfo::defaultPrinter();
    if (m_noDefaultPrinter || defaultPrinter.isNull()) {
        offerPdf(QStringLiteral("This machine has no default printer."));
        return;
    }
    // The print system says whether a printer takes jobs; a job it refuses later is the
    // print system's to report.
    QPrinter printer(defaultPrinter);
    printer.setDocName(DocName);
    const bool usable = printer.isValid() && defaultPrinter.state() != QPrinter::Error;
    if (usable)
        printOn(printer);
    if (!usable || printer.printerState() == QPrinter::Error)
        offerPdf(QStringLiteral("The report could not be printed on %1.").arg(defaultPrinter.printerName()));
}

// The report is printed as the viewer shows it, with its headings, colours and tables,
// over the page within margins, and with no page numbers of the printer's own (a document
// with a page size is printed as laid out). The size is in the viewer's pixels; the device
// scales them to its resolution.
void ResultsPage::printOn(QPagedPaintDevice &device)
{
    const std::unique_ptr<QTextDocument> document(m_viewer->document()->clone());
    device.setPageMargins(PrintMargins, QPageLayout::Millimeter);
    const qreal scale = qreal(device.logicalDpiX()) / m_viewer->logicalDpiX();
    document->setPageSize(device.pageLayout().paintRectPixels(device.logicalDpiX()).size() / scale);
    document->print(&device);
}

// The PDF is made in memory and written whole, so a failed write leaves no half a file.
void ResultsPage::offerPdf(const QString &why)
{
    if (!m_dialogs.question(QStringLiteral("Print"),
                            why + QStringLiteral("\nDo you wish to save the report as a PDF file instead?")))
        return;
    FileDialogRequest request;
    request.filterName = QStringLiteral("PDF files ");
    request.patterns = {QStringLiteral("*.pdf")};
    // Not the reports folder: every file there is listed as a report.
    request.folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    request.fileName =
        QFileInfo(m_name->text().isEmpty() ? QStringLiteral("report") : m_name->text()).completeBaseName()
        + QStringLiteral(".pdf");
    request.defaultSuffix = QStringLiteral("pdf");
    const QString path = m_dialogs.saveFile(request);
    if (path.isEmpty())
        return;
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&pdf);
        writer.setTitle(DocName);
        printOn(writer);
    }
    if (!showingErrors(m_dialogs, [&] { writeWholeFile(path, pdf.data()); }))
        return;
    m_dialogs.information(QStringLiteral("Print"), QStringLiteral("The report was saved as %1").arg(path));
}
