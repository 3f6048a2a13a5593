#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// The HTML report of one submitted session: its lines are collected while the session
// runs and written as one file "reports/<session name>.htm" when it ends. Every value
// that comes from outside (names, addresses, the reason phrase of an answer) is escaped
// and has its control characters blanked, so nothing a server sends can add markup or
// lines to the report.
class SubmissionReport
{
public:
    explicit SubmissionReport(QString folder) : m_folder(std::move(folder)) { }

    const QList<QByteArray> &ReportLines() const { return m_lines; }
    QString pathOf(const QByteArray &sessionName) const;

    // The lines become exactly the four header lines.
    void BeginReport();
    void AddReportLine(const QByteArray &line) { m_lines.append(line); }
    // "3 engines were not tried", as the log and the footer of a stopped session say it.
    static QByteArray enginesNotTried(qsizetype count);
    // Appends the footer and end lines and writes the file, replacing an older one. A
    // session that was stopped with `notTried` engines never started says so.
    // Throws UserError "Cannot create file <path>".
    void SaveReport(const QByteArray &sessionName, qsizetype notTried = 0);
    void ReleaseReport() { m_lines.clear(); }

    // The date and time now, as timestamp() gives them. A run asks for it with every
    // request that ends, and the text changes only once a second: it is made once a second.
    QByteArray now();

    // The kinds of line, with the values put in; `when` as timestamp() or now() gives it.
    static QByteArray heading(const QByteArray &sessionName, const QByteArray &url);
    static QByteArray engine(const QByteArray &when, const QByteArray &engineName, const QByteArray &result);
    static QByteArray batchStart();
    static QByteArray batchContact(const QByteArray &host);
    static QByteArray batchFetch(const QByteArray &host);
    static QByteArray batchFailed(const QByteArray &host);
    static QByteArray batchBusy(const QByteArray &host);
    static QByteArray batchSucceeded(const QByteArray &host);
    static QByteArray batchTime(const QByteArray &when);
    static QByteArray batchSiteCount(qint64 pages);
    static QByteArray batchFinished();
    static QByteArray batchTotal(qint64 pages);
    static QByteArray batchEnd();

    // The date in the short and the time in the long format of the system; the time is
    // left out at exactly midnight.
    static QByteArray timestamp(const QDateTime &when);
    // The value as text of the report: markup characters escaped, control characters blanked.
    static QByteArray escaped(const QByteArray &value);

    static constexpr QStringView Caption = u"Tamblin English";

private:
    QString m_folder;
    QList<QByteArray> m_lines;
    qint64 m_nowSecond = -1;
    QByteArray m_now;
};
