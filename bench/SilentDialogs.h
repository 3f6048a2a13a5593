#pragma once

#include "core/data/Dialogs.h"

#include <cstdio>
#include <cstdlib>

// Dialogs for benchmarks: the work measured asks nothing, so anything shown is a fault
// in the set-up and ends the benchmark.
class SilentDialogs : public Dialogs
{
public:
    void warn(const QString &, const QString &text) override { fail(text); }
    bool question(const QString &, const QString &text) override
    {
        fail(text);
        return false;
    }
    void information(const QString &, const QString &text) override { fail(text); }
    void error(const QString &text) override { fail(text); }
    QString openFile(const FileDialogRequest &) override { return {}; }
    QString saveFile(const FileDialogRequest &) override { return {}; }

private:
    static void fail(const QString &text)
    {
        std::fprintf(stderr, "unexpected message: %s\n", qPrintable(text));
        std::abort();
    }
};
