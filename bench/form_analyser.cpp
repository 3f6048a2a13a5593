// How fast the form analyser reads a page, and whether its cost stays linear: splitting
// a synthetic page full of forms, inputs, selects and options into form pieces and
// analysing every piece (both variants), for a 1 MB and a 20 MB page. As a floor,
// `grep -c -i '<form'` over the same file, measured in the same run.
//
//   bench_form_analyser [--benchmark_repetitions=N ...]
//
// At the end it prints MB/s, the ratio to grep, and the 20 MB page's cost per byte
// relative to the 1 MB page's.

#include "TimeReporter.h"
#include "core/forms/FormAnalyser.h"

#include <QFile>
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

QString pagePath(qint64 megabytes)
{
    return workDir().filePath(QStringLiteral("page%1.htm").arg(megabytes));
}

// About 2 KB per form: text around it, a form tag, text inputs, hidden values, a text
// area, and a category selection with options written several ways.
QByteArray makeForm(QRandomGenerator &rng, int n)
{
    static const char *const categories[] = {"Business",   "Computers",     "Education", "Entertainment",
                                             "Government", "Personal",      "Health",    "Recreation",
                                             "Web Stuff",  "Miscellaneous", "Other",     "Shopping"};
    QByteArray html = "<p>Free links page number " + QByteArray::number(n)
                      + ". Add your site below and it shows at the top of the list at once.</p>\r\n"
                        "<table><tr><td><a href=\"http://www.example.net/page"
                      + QByteArray::number(rng.bounded(1000)) + ".htm\">A linked site</a></td></tr></table>\r\n";
    html += n % 2 ? "<FORM METHOD=\"POST\" ACTION=\"/cgi-bin/links" : "<form method=get action=\"add";
    html += QByteArray::number(n) + ".cgi\">\r\n";
    html += "<input type=hidden name=list value=main" + QByteArray::number(n)
            + ">\r\n"
              "<INPUT TYPE=\"hidden\" NAME=\"action\" VALUE=\"add\">\r\n"
              "Title: <input type=text name=title size=40 maxlength=80><br>\r\n"
              "URL: <input type=text name=url size=40 value=\"http://\"><br>\r\n"
              "E-mail: <input type=text name=email size=40><br>\r\n"
              "<textarea name=description rows=4 cols=40></textarea><br>\r\n"
              "<select name=section>\r\n";
    for (const char *category : categories) {
        if (rng.bounded(3) == 0)
            html += "<option value=\"" + QByteArray(category) + "\">" + category + "\r\n";
        else
            html += "<option>" + QByteArray(category) + "&nbsp;&nbsp;\r\n";
    }
    html += "<option selected>Business</select>\r\n"
            "<input type=submit name=submit value=\"Add Link\"></form>\r\n";
    return html;
}

const QByteArray &page(qint64 megabytes)
{
    static std::map<qint64, QByteArray> pages;
    QByteArray &bytes = pages[megabytes];
    if (bytes.isEmpty()) {
        QRandomGenerator rng(7);
        bytes = "<html><head><title>Links</title></head><body>\r\n";
        for (int n = 0; bytes.size() < megabytes * 1000 * 1000; ++n)
            bytes += makeForm(rng, n);
        bytes += "</body></html>\r\n";
        QFile file(pagePath(megabytes));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            std::fprintf(stderr, "cannot write %s\n", qPrintable(pagePath(megabytes)));
    }
    return bytes;
}

void analyse(benchmark::State &state, FormAnalyser::Variant variant)
{
    const QByteArray &bytes = page(state.range(0));
    const QList<QByteArray> known{"example", "links", "www"};
    const FormAnalyser::HostAliasTable aliases{{"ffa.example.net", "links.example.net"}};
    qsizetype pieces = 0;
    for (auto _ : state) {
        FormAnalyser::Input input;
        input.variant = variant;
        input.pageUrl = "http://www.example.com/links/free.htm";
        input.knownNames = &known;
        input.aliases = &aliases;
        input.catTypes = {"Cat1", "Cat2", "Cat3"};
        // As the callers do: the names in use and the page's base address are prepared
        // once per page.
        const EngineNames names(input.pageUrl, known);
        input.pageNames = &names;
        const FormAnalyser::FormActions actions = FormAnalyser::actionsFor(bytes, input);
        input.actions = &actions;
        TEngineRecord fields;
        const QList<QByteArrayView> found = FormAnalyser::SplitFormPieces(bytes);
        for (const QByteArrayView piece : found)
            benchmark::DoNotOptimize(FormAnalyser::AnalyseFormPiece(piece, input, fields));
        pieces = found.size();
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
    state.counters["pieces"] = double(pieces);
}

void BM_AnalyseMainWindow(benchmark::State &state)
{
    analyse(state, FormAnalyser::Variant::MainWindow);
}

void BM_AnalyseCrawler(benchmark::State &state)
{
    analyse(state, FormAnalyser::Variant::Crawler);
}

// Written to a file: grep stops at the first match when its output is /dev/null.
void BM_GrepForm(benchmark::State &state)
{
    page(state.range(0));
    const std::string command = "grep -c -i '<form' '" + pagePath(state.range(0)).toStdString() + "' > '"
                                + workDir().filePath(QStringLiteral("count")).toStdString() + "'";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("grep failed");
    }
    state.SetBytesProcessed(state.iterations() * page(state.range(0)).size());
}

BENCHMARK(BM_AnalyseMainWindow)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AnalyseCrawler)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GrepForm)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\n%-12s %5s %10s %10s %10s %12s %16s\n", "variant", "MB", "ms", "MB/s", "grep ms", "x grep",
                "per byte vs 1MB");
    for (const char *variant : {"BM_AnalyseMainWindow", "BM_AnalyseCrawler"}) {
        const double small = reporter.milliseconds[std::string(variant) + "/1"];
        for (const qint64 megabytes : {1, 20}) {
            const std::string arg = "/" + std::to_string(megabytes);
            const double ms = reporter.milliseconds[variant + arg];
            const double grep = reporter.milliseconds["BM_GrepForm" + arg];
            if (ms <= 0)
                continue;
            const double mb = double(page(megabytes).size()) / 1e6;
            const double perByte = small > 0 ? (ms / mb) / (small / (double(page(1).size()) / 1e6)) : 0;
            std::printf("%-12s %5lld %10.1f %10.1f %10.1f %12.2f %16.2f\n", variant + 10, (long long)megabytes, ms,
                        mb / (ms / 1000), grep, grep > 0 ? ms / grep : 0, perByte);
        }
    }
    benchmark::Shutdown();
    return 0;
}
