// How the cost of saving one new session grows with the number of sessions already
// stored. Saving is what the Add/Edit command does (and what the spider does for every
// page of a site): look the name up in the stored list, write the session file, rewrite
// the list file, refresh the run page's copy of the list.
//
//   bench_session_save [--benchmark_repetitions=N ...]
//
// At the end it prints, for every size, the time of saving session n and its ratio to
// saving the 20th: a list rewrite that cost O(n^2) would show here as a ratio that
// grows with n squared.

#include "SilentDialogs.h"
#include "core/data/SessionStore.h"
#include "core/data/TextListModel.h"
#include "core/sessions/SessionEditor.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

namespace {

QByteArray sessionName(int i)
{
    return "www.example.com page " + QByteArray::number(i);
}

// A session as the spider makes them: a page's address, title, description and keywords.
TSessionRecord pageSession(const QByteArray &name)
{
    TSessionRecord record;
    record.name = name;
    record[SessionField::Url] = "http://www.example.com/pages/" + name.toPercentEncoding() + ".htm";
    record[SessionField::Title] = "Example pages - " + name;
    record[SessionField::Description] = "A page of the example site, about the things that " + name + " is about.";
    record[SessionField::Email] = "owner@example.com";
    record[SessionField::Catagory] = "Business";
    for (int n = 1; n <= 16; ++n)
        record[sessionKeyword(n)] = "keyword " + QByteArray::number(n);
    return record;
}

std::map<int, double> g_seconds; // session number -> seconds per save (last repetition)

void BM_SaveSession(benchmark::State &state)
{
    const int n = int(state.range(0));
    QTemporaryDir dir;
    const ProgramDir programDir(dir.path());
    QDir().mkpath(programDir.path(u"data/session"));
    TSessionStore store(programDir);
    SilentDialogs dialogs;
    TextListModel list(TextListModel::Order::AsAdded);
    TextListModel mirror(TextListModel::Order::AsAdded);
    SessionEditor editor(store, list, mirror, dialogs);

    // n - 1 sessions already stored, files and list.
    QList<QByteArray> names;
    for (int i = 1; i < n; ++i) {
        names << sessionName(i);
        store.WriteSession(pageSession(names.last()));
    }
    store.SaveList(names);
    const TSessionRecord next = pageSession(sessionName(n));

    for (auto _ : state) {
        state.PauseTiming();
        list.assign(names);
        store.SaveList(names);
        store.DeleteSessionFile(next.name);
        editor.setSessionName(next.name);
        for (int f = 0; f < SessionFieldCount; ++f)
            editor.setField(SessionField(f), next.values[std::size_t(f)]);
        state.ResumeTiming();

        editor.SiteAddClick();
    }
    if (list.size() != n)
        state.SkipWithError("the session was not added");
    state.SetLabel("session " + std::to_string(n));
}
BENCHMARK(BM_SaveSession)
    ->Arg(20)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(5000)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

class Collector : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            const std::string name = run.benchmark_name();
            const int n = std::stoi(name.substr(name.find('/') + 1));
            g_seconds[n] = run.GetAdjustedRealTime() / 1e6; // microseconds -> seconds
        }
    }
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    Collector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    if (!g_seconds.count(20))
        return 0;
    const double base = g_seconds[20];
    std::printf("\nTime to save session n, and its ratio to saving session 20:\n");
    for (const auto &[n, seconds] : g_seconds)
        std::printf("  n = %5d: %8.1f us   ratio %.2f\n", n, seconds * 1e6, seconds / base);
    return 0;
}
