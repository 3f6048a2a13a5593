#pragma once

#include "core/data/ProgramDir.h"

#include <QString>

class CategoryFile;
class Dialogs;
class RunProgress;
class SubmissionReport;
class THttpCli;
struct TRunState;

// The batch step at the start of a session: one post to each batch site of the batch
// file, then the pages of each site's network, from its page list, counted as submitted
// (as failed when the site did not take the post). Runs to its end before the session's
// first engine request; the window stays responsive while a post is waited for.
class BatchStep
{
public:
    BatchStep(QString batchFile, ProgramDir dir, const CategoryFile &categories, THttpCli &client,
              RunProgress &progress, SubmissionReport &report, Dialogs &dialogs);

    void RunBatchStep(TRunState &state, bool reports);

private:
    // Posts the body; true when a response header arrived (its status is in BatchStatus).
    bool post(TRunState &state, const QByteArray &address, const QByteArray &body);
    // Counts the pages of the site's page list into the run.
    void countPages(TRunState &state, const QByteArray &siteSection, bool failed);
    void report(const QByteArray &line);

    QString m_batchFile;
    ProgramDir m_dir;
    const CategoryFile &m_categories;
    THttpCli &m_client;
    RunProgress &m_progress;
    SubmissionReport &m_report;
    Dialogs &m_dialogs;
    bool m_reports = false;
};
