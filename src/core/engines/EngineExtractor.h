#pragma once

#include "core/forms/FormAnalyser.h"
#include "core/net/THttpCli.h"

#include <QByteArray>
#include <QObject>

class BatchList;
class Dialogs;
class EngineCommands;
class EngineDatabase;
class EngineEditor;

// The "Auto Extractor": turns the address of a page that holds a submission form into a
// new engine. It checks the address, makes sure the database has no engine for the same
// page, fetches the page (stopping at the end of the form once a URL input was seen),
// lets the form analyser fill the editor's fields, and offers to add the engine.
class EngineExtractor : public QObject
{
    Q_OBJECT
public:
    EngineExtractor(EngineDatabase &database, EngineEditor &editor, EngineCommands &commands, BatchList &batch,
                    Dialogs &dialogs, QObject *parent = nullptr);

    // Runs the whole "Get" for the typed address; returns when the tab is idle again.
    void Get(const QByteArray &address);
    // Ends the fetch in flight; nothing happens outside a fetch.
    void Abort();

    bool isBusy() const { return m_busy; }
    // The indicator: green while a page is fetched and analysed.
    bool isFetching() const { return m_fetching; }

    THttpCli &client() { return m_client; }
    void setHostAliases(FormAnalyser::HostAliasTable aliases) { m_aliases = std::move(aliases); }

    // The bytes of the page at `address`, fetched as "Get" does: the request ends once a
    // chunk holds "</FORM>" and this or an earlier chunk named a URL input. Failures are
    // not reported; what was received is returned. A page is read up to
    // ReadLimits::MaxPageBytes; `cut`, when given, tells whether it was ended there.
    static QByteArray fetchFormPage(THttpCli &client, const QByteArray &address, bool *cut = nullptr);

    // Every qualifying form piece of the page analysed, in page order, into `fields`, the
    // forms' actions resolved against the page's <base href> or else `input.documentUrl`.
    // False when the page has no such piece.
    static bool analysePage(QByteArrayView page, const FormAnalyser::Input &input, TEngineRecord &fields);

    // Whether the fields make an engine that can be submitted to: an address the form
    // sends to, a URL variable and, with a category variable, a category type.
    static bool meetsRequirements(const TEngineRecord &fields);

Q_SIGNALS:
    void busyChanged(bool busy);
    void fetchingChanged(bool fetching);

private:
    bool addressAccepted(const QByteArray &address);
    bool samePageListed(const QByteArray &address);
    void analyse(const QByteArray &address, const QByteArray &documentUrl, const QByteArray &page);
    void decide();
    void setBusy(bool busy);
    void setFetching(bool fetching);

    EngineDatabase &m_database;
    EngineEditor &m_editor;
    EngineCommands &m_commands;
    BatchList &m_batch;
    Dialogs &m_dialogs;
    THttpCli m_client;
    FormAnalyser::HostAliasTable m_aliases;
    bool m_busy = false;
    bool m_fetching = false;
};
