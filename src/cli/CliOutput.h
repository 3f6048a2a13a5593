#pragma once

#include "core/data/RemoteText.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

#include <cstdio>

// What the verbs of orvane-cli print.

inline void printLine(const QByteArray &line)
{
    std::fwrite(line.constData(), 1, std::size_t(line.size()), stdout);
    std::fputc('\n', stdout);
}

// Names and values may come from databases and pages made elsewhere: nothing of theirs
// reaches the terminal as a control character.
inline void printText(const QByteArray &text)
{
    printLine(RemoteText::shown(text));
}

// A line of counts for people on standard error, drawn again over itself a few times a
// second, and once more, ending the line, when the work is over.
class ProgressLine
{
public:
    ProgressLine() { m_since.start(); }
    void show(const QByteArray &text, bool last)
    {
        if (!last && m_since.elapsed() < 250)
            return;
        m_since.restart();
        std::fprintf(stderr, "%s%s", text.constData(), last ? "\n" : "\r");
    }

private:
    QElapsedTimer m_since;
};

// orvane-cli called wrongly: says why and where to look; the exit code is 2.
inline int usageError(const QString &message, const QString &help = QStringLiteral("orvane-cli --help"))
{
    std::fprintf(stderr, "orvane-cli: %s\nTry '%s'.\n", message.toLocal8Bit().constData(),
                 help.toLocal8Bit().constData());
    return 2;
}

// A verb that could not do what it promised: says why; the verb exits with 1.
inline int failure(const QString &message)
{
    std::fprintf(stderr, "orvane-cli: %s\n", RemoteText::blanked(message.toLocal8Bit()).constData());
    return 1;
}
