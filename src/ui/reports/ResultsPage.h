#pragma once

#include <QWidget>

class Dialogs;
class HtmlFileViewer;
class QLabel;
class QPagedPaintDevice;
class QStringListModel;
class QTextBrowser;
class TReportList;

// The notebook page "Submit Results": steps through the report files of the reports
// folder, shows one in the viewer and prints it.
class ResultsPage : public QWidget
{
    Q_OBJECT
public:
    ResultsPage(TReportList &reports, Dialogs &dialogs, QWidget *parent = nullptr);

    // Loads a report file into the viewer; a missing file shows "Can't locate file: ". A long
    // report shows once it is read (isLoadingReport() until then).
    void ShowReport(const QString &path);
    bool isLoadingReport() const;
    enum class Direction {
        Backwards,
        Forwards
    };
    void StepReport(Direction direction);
    // Prints the report as the viewer shows it on the default printer, without a dialog. Where
    // there is none, or the job fails, the user is told and offered a PDF file instead. A
    // report still being read is printed once it is shown.
    void PrintReport();

    // Sends printing to a PDF file instead of the printer (the tests' printer).
    void setPrintToPdf(const QString &path) { m_pdfPath = path; }
    // Prints as on a machine without a default printer (the tests' machine without one).
    void setNoDefaultPrinter() { m_noDefaultPrinter = true; }

Q_SIGNALS:
    void helpRequested(const QString &file);

private:
    TReportList &m_reports;
    Dialogs &m_dialogs;
    QStringListModel *m_names = nullptr;
    QTextBrowser *m_viewer = nullptr;
    HtmlFileViewer *m_loader = nullptr;
    QLabel *m_name = nullptr;
    QString m_pdfPath;
    bool m_noDefaultPrinter = false;
    bool m_printWhenShown = false;

    void printOn(QPagedPaintDevice &device);
    void offerPdf(const QString &why);
};
