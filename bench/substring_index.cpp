// The crawl's "part of an address already known" test as the known addresses grow: time
// per test with 1,000 and 50,000 addresses in the index, beside the plain search of the
// joined text that the test stands for.
//
// Addresses look like those of a crawl: a few thousand hosts, paths of a few levels. Each
// test asks for an address of the index, a part of one, or an address that is not there,
// in turn.

#include "core/data/SubstringIndex.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QList>

#include <random>

namespace {

QByteArray address(std::mt19937 &random)
{
    static const char *const words[] = {"links", "ffa", "free", "page", "add", "url", "site", "web", "list", "top"};
    std::uniform_int_distribution<int> word(0, 9);
    std::uniform_int_distribution<int> host(0, 4999);
    std::uniform_int_distribution<int> depth(1, 3);
    QByteArray a = "http://www." + QByteArray(words[word(random)]) + QByteArray::number(host(random)) + ".example.com";
    for (int d = depth(random); d > 0; --d)
        a += '/' + QByteArray(words[word(random)]) + QByteArray::number(host(random) % 97);
    return a + '/' + QByteArray(words[word(random)]) + ".htm";
}

struct Known
{
    QList<QByteArray> addresses;
    QList<QByteArray> tests;
};

Known known(int count)
{
    std::mt19937 random(7);
    Known k;
    for (int i = 0; i < count; ++i)
        k.addresses << address(random);
    for (int i = 0; i < 3000; ++i) {
        const QByteArray &some = k.addresses[random() % k.addresses.size()];
        switch (i % 3) {
        case 0:
            k.tests << some;
            break;
        case 1:
            k.tests << some.mid(7, some.size() - 12);
            break;
        default:
            k.tests << address(random) + "x";
            break;
        }
    }
    return k;
}

void BM_IndexTest(benchmark::State &state)
{
    const Known k = known(int(state.range(0)));
    SubstringIndex index;
    for (const QByteArray &a : k.addresses)
        index.add(a);
    qsizetype i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(index.contains(k.tests[i]));
        i = (i + 1) % k.tests.size();
    }
}

void BM_JoinedTextSearch(benchmark::State &state)
{
    const Known k = known(int(state.range(0)));
    QByteArray joined;
    for (const QByteArray &a : k.addresses)
        joined += a + "\r\n";
    qsizetype i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(joined.contains(k.tests[i]));
        i = (i + 1) % k.tests.size();
    }
}

// Adding the addresses one by one, as a crawl does: the cost of keeping the index.
void BM_IndexAdd(benchmark::State &state)
{
    const Known k = known(int(state.range(0)));
    for (auto _ : state) {
        SubstringIndex index;
        for (const QByteArray &a : k.addresses)
            index.add(a);
        benchmark::DoNotOptimize(index.lineCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_IndexTest)->Arg(1000)->Arg(50000);
BENCHMARK(BM_JoinedTextSearch)->Arg(1000)->Arg(50000);
BENCHMARK(BM_IndexAdd)->Arg(1000)->Arg(50000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
