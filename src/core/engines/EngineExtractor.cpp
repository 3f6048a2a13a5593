/*
 * Turns a page address into an engine record in one pass of Get: check the address, look for an
 * engine of the same page, fetch, analyse, decide. The result travels through the editor: analyse
 * puts the record there, decide reads it back, and the Add command takes it from the fields.
 * m_busy turns away a second Get while one runs; m_fetching covers the part from the fetch onward.
 */
#include "EngineExtractor.h"

#include "EngineCommands.h"
#include "EngineDatabase.h"
#include "EngineEditor.h"
#include "core/data/AddressSplit.h"
#include "core/data/Dialogs.h"
#include "core/net/ReadLimits.h"
#include "core/engines/BatchList.h"

#include <QScopeGuard>

namespace {

bool hasAddressAndUrl(const TEngineRecord &fields)
{
    return !fields[EngineField::Url_Name].isEmpty() && !fields[EngineField::cgi_url].isEmpty();
}

} // namespace

EngineExtractor::EngineExtractor(EngineDatabase &database, EngineEditor &editor, EngineCommands &commands,
                                 BatchList &batch, Dialogs &dialogs, QObject *parent)
    : QObject(parent),
      m_database(database),
      m_editor(editor),
      m_commands(commands),
      m_batch(batch),
      m_dialogs(dialogs)
{
}

void EngineExtractor::Get(const QByteArray &address)
{
    if (m_busy || !addressAccepted(address))
        return;
    m_editor.clearExtractorRows();
    setBusy(true);
    // Runs on every way out, the early return for a listed page and an exception included, so
    // neither flag stays set.
    const auto idle = qScopeGuard([this] {
        setBusy(false);
        setFetching(false);
    });
    m_editor.ClearEngineEditor();
    // On a match the fields keep the record of the engine already there, and its entry stays
    // selected.
    if (samePageListed(address))
        return;
    setFetching(true);
    // Needed a second time: samePageListed shows each listed candidate it compares, so the fields
    // may hold another engine's record by now.
    m_editor.ClearEngineEditor();
    bool cut = false;
    const QByteArray page = fetchFormPage(m_client, address, &cut);
    if (cut)
        m_dialogs.warn(QStringLiteral("Page cut"), ReadLimits::cutPageText());
    // A fetch that broke off after some data goes to the other branch and is analysed, as the form
    // may lie in the part received.
    if (m_client.failedBeforeAnyData()) {
        // A page that never came is not a page without a form: the user learns what failed.
        m_dialogs.warn(QStringLiteral("Cannot fetch page"), m_client.cannotFetchText());
    } else {
        analyse(address, m_client.documentUrl(), page);
        decide();
    }
    // Comes after decide, which may have emptied the fields; cgi_url is then empty and the
    // "Method" row keeps what it showed.
    m_editor.refreshExtractorRows(EngineEditor::MethodRow::WhenActionKnown);
    m_batch.recount(m_dialogs);
}

void EngineExtractor::Abort()
{
    m_client.Abort();
}

bool EngineExtractor::addressAccepted(const QByteArray &address)
{
    if (address.size() < 10 || !address.contains('.')) {
        m_dialogs.warn(QStringLiteral("Url Incomplete"), QStringLiteral("The url you have entered is invalid."));
        return false;
    }
    for (const QByteArray &page : m_batch.batchList().entries()) {
        if (!page.isEmpty() && address.contains(page)) {
            m_dialogs.warn(QStringLiteral("Already Exists"),
                           QStringLiteral("This page is already included in the batch submissions."));
            return false;
        }
    }
    return true;
}

// Walks the names the new engine could get, as the analyser will name it; an engine of
// that name for the same host and path is the page already in the database.
bool EngineExtractor::samePageListed(const QByteArray &address)
{
    const QList<QByteArray> &names = m_database.KeyList().entries();
    const EngineNames candidates(address, names);
    const TAddress wanted = SplitAddress(address);
    for (qint64 n = 0; candidates.occurs(n); ++n) {
        const qsizetype listed = candidates.listedAt(n);
        if (listed < 0)
            continue;
        m_database.setKeyListIndex(int(listed));
        m_editor.ShowEngineRecord(names[listed]);
        const TAddress shown = SplitAddress(m_editor.record()[EngineField::Site_Url]);
        // An engine that shares the name but has another host or path does not end the walk; the
        // next candidate name is tried.
        if (shown.host + shown.path == wanted.host + wanted.path) {
            m_dialogs.warn(QStringLiteral("Cannot add to database"),
                           QStringLiteral("The site already exists in the database."));
            return true;
        }
    }
    return false;
}

QByteArray EngineExtractor::fetchFormPage(THttpCli &client, const QByteArray &address, bool *cut)
{
    ReadLimits::CappedPage received;
    bool urlField = false;
    client.setAcceptCompressed(true); // as a browser asks for a page; the cap counts what it unpacks to
    const QMetaObject::Connection data =
        QObject::connect(&client, &THttpCli::documentData, &client, [&](const QByteArray &chunk) {
            if (!received.add(chunk))
                client.Abort();
            const QByteArray upper = chunk.toUpper();
            // Compared in upper case and by prefix, so name=url, name="URL" and name="url_link"
            // all set the flag, which then holds for later chunks too.
            if (upper.contains("NAME=URL") || upper.contains("NAME=\"URL"))
                urlField = true;
            // The end of a search form that arrives before any URL input does not stop the fetch,
            // so a submission form further down is still reached.
            if (urlField && upper.contains("</FORM>"))
                client.Abort();
        });
    client.setURL(address);
    client.Get();
    // The handler refers to received and urlField, which end with this call, so it must be
    // detached before the client is used again.
    QObject::disconnect(data);
    if (cut)
        *cut = received.cut();
    return received.bytes();
}

bool EngineExtractor::analysePage(QByteArrayView page, const FormAnalyser::Input &input, TEngineRecord &fields)
{
    static const QList<QByteArray> NoNames;
    const EngineNames names(input.pageUrl, input.knownNames ? *input.knownNames : NoNames);
    // The caller's input stays as given; the copy points to names and actions, which live until
    // all pieces are analysed.
    FormAnalyser::Input forPage = input;
    forPage.pageNames = &names;
    // Worked out from the whole page, since a single piece need not contain the <base href>.
    const FormAnalyser::FormActions actions = FormAnalyser::actionsFor(page, input);
    forPage.actions = &actions;
    const QList<QByteArrayView> pieces = FormAnalyser::SplitFormPieces(page);
    for (const QByteArrayView piece : pieces)
        FormAnalyser::AnalyseFormPiece(piece, forPage, fields);
    return !pieces.isEmpty();
}

void EngineExtractor::analyse(const QByteArray &address, const QByteArray &documentUrl, const QByteArray &page)
{
    FormAnalyser::Input input;
    input.variant = FormAnalyser::Variant::MainWindow;
    input.pageUrl = address;
    input.documentUrl = documentUrl;
    // A copy of its own, so that the pointer in input stays good even if KeyList is refilled
    // during the analysis.
    const QList<QByteArray> known = m_database.KeyList().entries();
    input.knownNames = &known;
    input.aliases = &m_aliases;
    input.catTypes = m_editor.catTypes();
    // The result starts from empty fields, as they were when the fetch began: what the
    // user showed or typed meanwhile must not mix into the new engine.
    TEngineRecord fields;
    fields[EngineField::Method] = "POST";
    const bool analysed = analysePage(page, input, fields);
    // Done even when no form piece was found: the fields are then empty but for POST, and decide
    // turns them down.
    m_editor.setRecord(fields);
    if (analysed)
        m_editor.refillCatList();
}

bool EngineExtractor::meetsRequirements(const TEngineRecord &fields)
{
    // With a category variable and an empty Cat_Type this is false; without a category variable
    // the type does not matter.
    return hasAddressAndUrl(fields)
           && (fields[EngineField::Catagory_Name].isEmpty() || !fields[EngineField::Cat_Type].isEmpty());
}

void EngineExtractor::decide()
{
    const TEngineRecord &fields = m_editor.record();
    // A form that sends nowhere a request can go makes no engine either.
    if (!hasAddressAndUrl(fields)) {
        m_dialogs.warn(QStringLiteral("Requirements not met."),
                       QStringLiteral("Site did not meet the submission requirements."));
        m_editor.ClearEngineEditor();
        return;
    }
    // A category variable without a type: the user picks the type and adds by hand.
    if (!meetsRequirements(fields))
        return;
    if (m_dialogs.question(QStringLiteral("Add to database"),
                           QStringLiteral("The site meets the submission requirements.\nDo you wish to add it  ?")))
        m_commands.Add();
}

void EngineExtractor::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged(busy);
}

void EngineExtractor::setFetching(bool fetching)
{
    // Signals on a change only: after the early return for a listed page the flag was never set,
    // and the guard's call emits nothing.
    if (fetching == m_fetching)
        return;
    m_fetching = fetching;
    Q_EMIT fetchingChanged(fetching);
}
