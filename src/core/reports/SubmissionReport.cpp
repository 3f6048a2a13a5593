/*
 * Builds the HTML report of a session as a list of byte lines and writes it out in one go.
 * BeginReport must come first, as it replaces the list with the header; the caller then adds lines
 * made by the static functions, and SaveReport closes the page and writes the file. Those
 * functions only return text and do not touch the list. SaveReport leaves the lines in place, so
 * they stay readable until ReleaseReport or the next BeginReport.
 */
#include "SubmissionReport.h"

#include "core/data/FileIO.h"
#include "core/data/SessionStore.h"
#include "core/data/TextCodec.h"
#include "core/data/RemoteText.h"
#include "core/data/UserError.h"

#include <QLocale>
#include <QStringBuilder>

#include <algorithm>

namespace {

QByteArray caption()
{
    return SubmissionReport::Caption.toUtf8();
}

} // namespace

// A name that fileNamePart refuses still gives a path here, made from its shown form; SaveReport
// uses that one only in its error message.
QString SubmissionReport::pathOf(const QByteArray &sessionName) const
{
    // Named like the session's own file, so the two always match.
    return m_folder + u'/' + TSessionStore::fileNamePart(sessionName).value_or(shownText(sessionName))
           + QStringLiteral(".htm");
}

void SubmissionReport::BeginReport()
{
    m_lines = {
        "<title>" + caption() + "</title>",
        "<body bgcolor=\"#ffffff\">",
        "<h3><Center><font color=\"blue\">" + caption() + "</font></center></h3>",
        "<center><b>Submission Software</b></center>",
    };
}

QByteArray SubmissionReport::enginesNotTried(qsizetype count)
{
    // Only 1 takes the singular, so 0 would read "0 engines were not tried"; SaveReport asks for
    // the phrase only above 0.
    return QByteArray::number(count) + (count == 1 ? " engine was not tried" : " engines were not tried");
}

void SubmissionReport::SaveReport(const QByteArray &sessionName, qsizetype notTried)
{
    const QByteArray notice =
        notTried > 0
            ? "The submission was stopped: " + enginesNotTried(notTried) + ". Keep this report for your records."
            : QByteArray("Orvane has finished submitting your site. Keep this report for your records.");
    m_lines.append("<hr>Thank you for using " + caption() + "<br><b>" + notice + "</b>");
    m_lines.append("</body></html>");
    // Worked out before the name is checked, because the error has to show it.
    const QString path = pathOf(sessionName);
    // A name that could lead out of the reports folder, or that is no file name, never
    // becomes a path.
    if (!TSessionStore::fileNamePart(sessionName))
        throw UserError(PlatformMessages::cannotCreateFile(path));
    // The file is put together in memory first and handed over in a single write, each line ending
    // in CR LF, the last one included.
    QByteArray text;
    for (const QByteArray &line : std::as_const(m_lines))
        text += line + "\r\n";
    writeWholeFile(path, text);
}

// Double quotes pass through unchanged, so the result is fit for text between tags, not for an
// attribute value.
QByteArray SubmissionReport::escaped(const QByteArray &value)
{
    const QByteArray text = RemoteText::blanked(value);
    const auto isMarkup = [](char c) { return c == '<' || c == '>' || c == '&'; };
    // Without markup characters the blanked text is returned as it is, sparing the second buffer.
    if (std::none_of(text.cbegin(), text.cend(), isMarkup))
        return text;
    QByteArray out;
    out.reserve(text.size() + 16);
    // Each input character is looked at once, so the "&" of an entity just added is not escaped
    // again: "a<b" becomes "a&lt;b".
    for (const char c : text) {
        switch (c) {
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '&':
            out += "&amp;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

QByteArray SubmissionReport::timestamp(const QDateTime &when)
{
    const QLocale locale = QLocale::system();
    QString text = locale.toString(when.date(), QLocale::ShortFormat);
    if (when.time() != QTime(0, 0))
        text += u' ' + locale.toString(when.time(), QLocale::LongFormat);
    return text.toUtf8();
}

QByteArray SubmissionReport::heading(const QByteArray &sessionName, const QByteArray &url)
{
    return "<center><b>Submission report for <font color=\"#0000FF\">" + escaped(sessionName) + ": </b>" + escaped(url)
           + "</font></center>";
}

QByteArray SubmissionReport::now()
{
    // The cached text is remade whenever the second differs, also when the clock is set back. The
    // starting value of -1 makes the first call fill it.
    const qint64 second = QDateTime::currentSecsSinceEpoch();
    if (second != m_nowSecond) {
        m_nowSecond = second;
        m_now = timestamp(QDateTime::fromMSecsSinceEpoch(second * 1000));
    }
    return m_now;
}

QByteArray SubmissionReport::engine(const QByteArray &when, const QByteArray &engineName, const QByteArray &result)
{
    // `when` goes in unescaped here and in batchTime, so it must be text from timestamp() or
    // now(), while the name and result may come from outside. The % operator of QStringBuilder
    // joins the pieces in one allocation.
    return "<br>" % when % ": " % escaped(engineName) % " Status: " % escaped(result);
}

QByteArray SubmissionReport::batchStart()
{
    return "<b><font color=\"#0000FF\">Starting Batch Submission</font></b>";
}

QByteArray SubmissionReport::batchContact(const QByteArray &host)
{
    return "<hr><font color=\"#008000\"><b> Contacting </b></font>" + escaped(host) + "<br>";
}

QByteArray SubmissionReport::batchFetch(const QByteArray &host)
{
    return "<center><b>Getting current batch information from : </b><font color=\"#0000FF\">" + escaped(host)
           + "</font></center><br>";
}

QByteArray SubmissionReport::batchFailed(const QByteArray &host)
{
    return "<br><br>Submission to all " + escaped(host) + " pages <font color=\"#FF0000\"> failed.</font>";
}

QByteArray SubmissionReport::batchBusy(const QByteArray &host)
{
    return "<br><font color=\"#0000FF\">" + escaped(host) + "</font> Server may be busy or down for maintenance.";
}

QByteArray SubmissionReport::batchSucceeded(const QByteArray &host)
{
    return "<br><br>Submission to all <font color=\"#0000FF\">" + escaped(host)
           + "</font> pages <font color=\"#0000FF\">succeeded.</font>";
}

QByteArray SubmissionReport::batchTime(const QByteArray &when)
{
    return "<br>Time of submission was: " + when;
}

QByteArray SubmissionReport::batchSiteCount(qint64 pages)
{
    // The number is written as plain digits without group separators, whatever the system's
    // locale: 12000 gives "12000".
    return "<br>There are currently " + QByteArray::number(pages) + " sites submitted in this batch";
}

QByteArray SubmissionReport::batchFinished()
{
    return "<br><b><center>Finished batch submissions</b></center>";
}

// Differs from batchSiteCount only in speaking of all batches; the caller keeps both counts.
QByteArray SubmissionReport::batchTotal(qint64 pages)
{
    return "<br>There are currently " + QByteArray::number(pages) + " sites submitted to in all batches";
}

QByteArray SubmissionReport::batchEnd()
{
    return "<hr><br><b><center><font color=\"#0000FF\"> Starting database submissions</font></center></b>";
}
