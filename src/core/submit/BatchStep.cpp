#include "BatchStep.h"

#include "QueryBuilder.h"
#include "RunProgress.h"
#include "RunState.h"
#include "core/reports/SubmissionReport.h"
#include "core/data/AddressSplit.h"
#include "core/data/Dialogs.h"
#include "core/data/IniFile.h"
#include "core/data/ScrambledList.h"
#include "core/data/SessionStore.h"
#include "core/data/TextCodec.h"
#include "core/net/THttpCli.h"

BatchStep::BatchStep(QString batchFile, ProgramDir dir, const CategoryFile &categories, THttpCli &client,
                     RunProgress &progress, SubmissionReport &report, Dialogs &dialogs)
    : m_batchFile(std::move(batchFile)),
      m_dir(std::move(dir)),
      m_categories(categories),
      m_client(client),
      m_progress(progress),
      m_report(report),
      m_dialogs(dialogs)
{
}

void BatchStep::report(const QByteArray &line)
{
    if (m_reports)
        m_report.AddReportLine(line);
}

void BatchStep::RunBatchStep(TRunState &state, bool reports)
{
    // Stored before the first line is written, since report() looks at this flag and not at the
    // argument.
    m_reports = reports;
    m_progress.addLine("Getting batch info.");
    report(SubmissionReport::batchStart());

    const IniDocument file = TIniFile(m_batchFile).snapshot();
    state.BatchPages = 0;
    // Each key of "batchsites" is itself the name of a section that describes the site's form. A
    // field name missing there reads as empty, and BuildBatchBody then leaves that field out.
    for (const QByteArray &section : file.keys("batchsites")) {
        state.SiteBatchPages = 0;
        const auto value = [&](const char *key) { return file.value(section, key).value_or(QByteArray()); };
        // This host is only for the log and the report; the post itself goes to the address in
        // "cgiur".
        const QByteArray host = SplitAddress(value("site")).host;
        BatchSiteForm form;
        form.title = value("title");
        form.url = value("url");
        form.email = value("email");
        form.catagory = value("catagory");
        form.cattype = value("cattype");
        form.description = value("description");
        form.pagename = value("pagename");
        const QByteArray body = BuildBatchBody(form, state.Session, m_categories);

        m_progress.addLine("Contacting: " + host);
        report(SubmissionReport::batchContact(host));
        const bool answered = post(state, value("cgiur"), body);
        if (!answered)
            m_progress.addLine(" Cant Find Host");
        // An unanswered post leaves the previous site's status in BatchStatus, so the status alone
        // cannot decide. The limit is 404: a 302 or 403 counts as taken, a 404 or 500 as failed.
        const bool failed = !answered || state.BatchStatus >= 404;

        m_progress.addLine(" ");
        m_progress.addLine("Getting current batch information from : " + host);
        m_progress.addLine(" ");
        report(SubmissionReport::batchFetch(host));
        countPages(state, section, failed);

        if (failed) {
            m_progress.addLine("Submission to all " + host + " pages failed.");
            m_progress.addLine(host + " Server may be busy or down for maintenance.");
            report(SubmissionReport::batchFailed(host));
            report(SubmissionReport::batchBusy(host));
        } else {
            m_progress.addLine("Submission to all " + host + " pages succeeded.");
            report(SubmissionReport::batchSucceeded(host));
        }
        report(SubmissionReport::batchTime(m_report.now()));
        m_progress.addLine("There are currently " + QByteArray::number(state.SiteBatchPages)
                           + " sites submitted in this batch");
        report(SubmissionReport::batchSiteCount(state.SiteBatchPages));
    }

    m_progress.addLine(" ");
    m_progress.addLine("Finished batch submissions");
    report(SubmissionReport::batchFinished());
    m_progress.addLine("There are currently " + QByteArray::number(state.BatchPages)
                       + " sites submitted to in all batches");
    report(SubmissionReport::batchTotal(state.BatchPages));
    m_progress.addLine(" ");
    m_progress.addLine("Starting database submissions");
    report(SubmissionReport::batchEnd());
    state.BatchStatus = 0;
}

bool BatchStep::post(TRunState &state, const QByteArray &address, const QByteArray &body)
{
    bool answered = false;
    // The header settles the result, so the body of the reply is not waited for. The lambda refers
    // to the local `answered` and the client outlives this call, so the connection has to be cut
    // before returning; left in place, it would write to a dead variable at the next site's post.
    const auto connection = QObject::connect(&m_client, &THttpCli::headerEnd, &m_client, [&](int status) {
        state.BatchStatus = status;
        answered = true;
        m_client.Abort();
    });
    m_client.setURL(address);
    m_client.setReference({});
    m_client.Post(body);
    QObject::disconnect(connection);
    return answered;
}

void BatchStep::countPages(TRunState &state, const QByteArray &siteSection, bool failed)
{
    const std::optional<QString> name = TSessionStore::fileNamePart(siteSection);
    const QString path =
        m_dir.path(QStringLiteral("data/") + name.value_or(shownText(siteSection)) + QStringLiteral(".vrk"));
    QList<QByteArray> pages;
    // A list that cannot be read is shown as an error and leaves `pages` empty: the site adds
    // nothing to the counts and the step goes on.
    showingErrors(m_dialogs, [&] {
        // A section name that could lead out of the data folder never becomes a path.
        if (!name)
            throw UserError(PlatformMessages::cannotOpenFile(path));
        pages = ReadScrambledList(path);
    });
    for (const QByteArray &page : std::as_const(pages)) {
        ++state.BatchPages;
        ++state.SiteBatchPages;
        const RunProgress::Changes changes(m_progress);
        m_progress.setCounter(RunProgress::Submitting, state.BatchPages);
        m_progress.addToCounter(RunProgress::PostingTo, 1);
        if (failed) {
            m_progress.addToCounter(RunProgress::Failed, 1);
            m_progress.setBar(RunProgress::FailedBar, m_progress.counter(RunProgress::Failed) + 1);
        } else {
            m_progress.addToCounter(RunProgress::Successful, 1);
            m_progress.setBar(RunProgress::SuccessfulBar, m_progress.counter(RunProgress::Successful) + 1);
        }
        m_progress.addLine(page);
        // Both bars take the run's total, not the site's: after a first site of 30 pages, the
        // second site's first page sets them to 31.
        m_progress.setBar(RunProgress::PostingBar, state.BatchPages);
        m_progress.setBar(RunProgress::SubmittedBar, state.BatchPages);
    }
}
