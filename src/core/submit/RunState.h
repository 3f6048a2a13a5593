#pragma once

#include "core/data/EngineRecord.h"
#include "core/data/SessionRecord.h"

#include <QByteArray>
#include <QList>

#include <memory>

class THttpCli;

// One request in flight.
struct TSubmission
{
    THttpCli *client = nullptr;
    qsizetype engine = 0; // position in the submit list
    QByteArray engineName; // the name at that position when the request was made
    qint64 startTick = 0;
    QByteArray result; // empty until the answer, a pause, a stop or the time-out sets it

    // A run that reads each engine's form page first: the record and the page while it is
    // being read; none while the request is the send.
    struct FormPage
    {
        TEngineRecord record;
        QByteArray page;
        bool cut = false; // read up to its cap, and no further
    };
    std::shared_ptr<FormPage> formPage;
    bool readingForm() const { return formPage != nullptr; }
    // The live form asks for a captcha: it is not sent, and counts apart.
    bool needsPerson = false;
    // The redirects the answer to the send went through.
    int redirects = 0;
    QByteArray redirectChain; // "307 address, 308 address"
};

// The state of a run, shared by the run control, the dispatch, the response handling
// and the batch step.
struct TRunState
{
    static constexpr int SpeedEntries = 15;
    static constexpr int SpeedList[SpeedEntries] = {1, 5, 10, 25, 50, 75, 100, 125, 150, 175, 200, 225, 250, 275, 300};

    int speedIndex = 3; // "25"
    int Speed() const { return SpeedList[speedIndex]; }

    qsizetype NextEngine = 0;
    qsizetype Completed = 0;
    qsizetype StartCount = 0;
    bool Paused = false;
    qint64 BatchPages = 0;
    qint64 SiteBatchPages = 0;
    int BatchStatus = 0;
    qint64 Ticks = 0;
    QList<TSubmission> InFlight; // oldest first, and so in order of engine position
    TSessionRecord Session;

    // The number that the status log and "Posting to:" give the engine at `position`.
    qint64 postingNumber(qsizetype position) const { return position + BatchPages + 1; }
};
