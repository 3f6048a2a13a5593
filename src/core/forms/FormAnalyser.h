#pragma once

#include "FormAction.h"
#include "core/data/EngineRecord.h"
#include "EngineNames.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

// Derives an engine record from the HTML of a page that holds a submission form: the
// action and method, the variable names for URL, title, description, contact fields and
// keywords, the hidden values, the category variable and the kind of category list the
// form offers.
//
// Two callers use it with small differences: the engine editor, which adds one engine
// from a URL and leaves the decision to the user, and the FFA crawler, which stores what
// it finds at once. Everything here is pure: no widget, no network, no file except the
// settings file read by LoadHostAliasTable.
//
// Pages come from strangers. Every step is one pass over the bytes (tags are read once by
// the tag reader, text searches run on an upper-cased copy), so the cost grows linearly
// with the page, whatever it holds.
namespace FormAnalyser {

enum class Variant {
    MainWindow,
    Crawler
};

// The stretches of the page worth analysing, in page order: the page is cut before every
// end tag whose name begins with "for" (any case: "</form>"), and a stretch qualifies
// when a tag in it has a name that begins with URL or NEWURL (any case).
// The views point into `page`.
QList<QByteArrayView> SplitFormPieces(QByteArrayView page);

struct Input
{
    Variant variant = Variant::MainWindow;
    // The address the page was asked for: it names the engine and is its Site_Url.
    QByteArrayView pageUrl;
    // The address the page came from after redirects; pageUrl when empty.
    QByteArrayView documentUrl;
    // The names already in use: the engine list, or the crawler's saved list.
    const QList<QByteArray> *knownNames = nullptr;
    // The same names prepared for this page address; prepared for every piece when
    // absent. Callers that analyse many pieces of a page prepare them once.
    const EngineNames *pageNames = nullptr;
    const HostAliasTable *aliases = nullptr;
    // The page's form actions, prepared by actionsFor(); prepared from the piece alone
    // when absent. Callers that analyse many pieces of a page prepare them once, and a
    // <base href> outside the piece counts only then.
    const FormActions *actions = nullptr;
    // Main window: the items of the category-type choice; a recognised type n (1 to 3)
    // puts item n - 1 into Cat_Type.
    QList<QByteArray> catTypes;
    // Crawler: a known name equal to the candidate name was found; the caller selects it,
    // shows its record and returns that record's Site_Url.
    std::function<QByteArray(qsizetype knownIndex)> showKnown;
    // Crawler, optional: the known names whose record's Site_Url equals the page address
    // without regard to case. With it, a page saved before is recognised from these alone
    // and showKnown is called only for the entry that matches, instead of for every taken
    // candidate in turn; the outcome is the same.
    const QList<qsizetype> *samePage = nullptr;
    // Crawler: called before every tag with the position in the piece and its length.
    std::function<void(qsizetype position, qsizetype length)> beforeTag;
};

struct Outcome
{
    // Crawler: the piece came from a page already saved; nothing was changed.
    bool dropped = false;
    // The category type recognised from the options (1 to 3), or 0.
    int categoryType = 0;
    // Crawler: the record line to add to the open database; its name is `fields.Site_Name`.
    std::optional<QByteArray> storedLine;
};

// The actions of the forms of `page`, resolved against its base address.
FormActions actionsFor(QByteArrayView page, const Input &input);

// Analyses one piece into `fields` (the editor's fields or the crawler's result list).
// The main-window variant keeps what the fields held, so that pieces accumulate; the
// crawler clears them (except the method) for every piece.
Outcome AnalyseFormPiece(QByteArrayView piece, const Input &input, TEngineRecord &fields);

} // namespace FormAnalyser
