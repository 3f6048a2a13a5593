// How loading an engine database grows with its size, and how it compares with
// `sort -f` sorting the same lines.
//
// Load = read the scrambled file, unscramble it, split it into lines, sort them into
// EngineRecords (case-insensitive, repeated lines dropped), fill KeyList and EngineList
// and apply the ignore list: what a database choice does before the page repaints.
//
//   bench_engine_load [--benchmark_repetitions=N ...]
//
// At the end it prints the ratio to `LC_ALL=C sort -f` for every size, measured in the
// same run on the same lines written as a plain file.

#include "TimeReporter.h"
#include "core/data/ScrambledList.h"
#include "core/data/TextLines.h"
#include "core/data/SortedTextList.h"
#include "core/data/TextListModel.h"
#include "core/engines/EngineDatabase.h"

#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace {

QTemporaryDir &workDir()
{
    static QTemporaryDir dir;
    return dir;
}

QString scrambledPath(int n)
{
    return workDir().filePath(QStringLiteral("db%1.vrk").arg(n));
}
QString plainPath(int n)
{
    return workDir().filePath(QStringLiteral("db%1.txt").arg(n));
}

// Engine records of about 200 bytes, in random order, names of mixed case.
void makeDatabase(int n)
{
    if (QFileInfo::exists(scrambledPath(n)))
        return;
    QRandomGenerator rng(42);
    QList<QByteArray> lines;
    lines.reserve(n);
    for (int i = 0; i < n; ++i) {
        QByteArray name;
        for (int c = 0; c < 8; ++c)
            name += char((rng.bounded(2) ? 'a' : 'A') + rng.bounded(26));
        name += QByteArray::number(rng.bounded(1000000));
        const QByteArray host = "www." + name.toLower() + ".example.net";
        QByteArray line = name + "=http://" + host + "/links/free-links.htm|http://" + host
                          + "/cgi-bin/links.cgi|title|url|email|description|section|Cat"
                          + QByteArray::number(rng.bounded(1, 4)) + "|name|&action=add&list=main|"
                          + "||||||||||POST|keywords||||||||||||||||country|";
        lines << line;
    }
    WriteScrambledList(lines, scrambledPath(n));
    writeTextLines(lines, plainPath(n));
}

void BM_LoadDatabase(benchmark::State &state)
{
    const int n = int(state.range(0));
    makeDatabase(n);
    EngineDatabase database;
    database.ExcludeList().assign({"nothing", "ofthese", "exists"});
    for (auto _ : state) {
        database.EngineRecords().assign(ReadScrambledList(scrambledPath(n)));
        database.listNamesOf(database.EngineRecords().lines(), true);
        database.ApplyIgnoreList();
        benchmark::DoNotOptimize(database.KeyList().size());
    }
    state.SetComplexityN(n);
    state.counters["records"] = double(database.EngineRecords().size());
}

// The sorting alone, on lines already in memory: the part whose cost grows n log n
// (the rest of a load is linear: reading, unscrambling and splitting the file).
void BM_SortRecords(benchmark::State &state)
{
    const int n = int(state.range(0));
    makeDatabase(n);
    const QList<QByteArray> lines = ReadScrambledList(scrambledPath(n));
    for (auto _ : state) {
        SortedTextList records;
        records.assign(lines);
        benchmark::DoNotOptimize(records.size());
    }
    state.SetComplexityN(n);
}

void BM_SortF(benchmark::State &state)
{
    const int n = int(state.range(0));
    makeDatabase(n);
    const std::string command = "LC_ALL=C sort -f '" + plainPath(n).toStdString() + "' > /dev/null";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("sort failed");
    }
}

BENCHMARK(BM_LoadDatabase)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime()->Complexity();
BENCHMARK(BM_SortRecords)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Complexity(benchmark::oNLogN);
BENCHMARK(BM_SortF)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\n%-10s %14s %14s %10s\n", "records", "load (ms)", "sort -f (ms)", "ratio");
    for (const char *n : {"10000", "100000"}) {
        const double load = reporter.milliseconds["BM_LoadDatabase/" + std::string(n)];
        const double sort = reporter.milliseconds["BM_SortF/" + std::string(n)];
        if (load > 0 && sort > 0)
            std::printf("%-10s %14.1f %14.1f %10.2f\n", n, load, sort, load / sort);
    }
    const QFileInfo big(scrambledPath(100000));
    if (big.exists())
        std::printf("database of 100000 records: %.1f MB scrambled\n", double(big.size()) / 1e6);
    benchmark::Shutdown();
    return 0;
}
