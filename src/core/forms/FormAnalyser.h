#pragma once

#include "FormAction.h"
#include "core/data/EngineRecord.h"
#include "core/data/NameNumbers.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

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

class PageNames;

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
    const PageNames *pageNames = nullptr;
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

// The names already in use, seen from one page: the page's base name, which of base,
// base1, base2, ... are taken (see NameNumbers), and which names equal a candidate
// without regard to case. Preparing costs one pass over all names, so it is done once
// per page; it must be prepared again when the names change.
class PageNames
{
public:
    PageNames(QByteArrayView pageUrl, const QList<QByteArray> &names);

    const QByteArray &base() const { return m_numbers.base(); }
    QByteArray candidate(qint64 n) const { return m_numbers.candidate(n); }
    bool occurs(qint64 n) const { return m_numbers.taken(n); }
    // The position of the first name equal to the candidate, or -1.
    qsizetype listedAt(qint64 n) const;
    // The first candidate that does not occur: the name a new engine gets.
    QByteArray uniqueName() const { return candidate(firstFree()); }
    qint64 firstFree() const { return m_numbers.firstFree(0); }
    // The number n for which `name` equals candidate n without regard to case, or -1.
    qint64 numberOf(QByteArrayView name) const;

    // A name added to the list at `index`, after those it was prepared with.
    void add(const QByteArray &name, qsizetype index);

private:
    struct Listed
    {
        QByteArray digits;
        qsizetype index;
    };
    NameNumbers m_numbers;
    std::vector<Listed> m_listed; // sorted by digits; the first of equal names first
};

// Whether the joined option texts hold every name of category type 3, 2 or 1 (tested in
// that order); 0 when none fits.
int categoryTypeOf(QByteArrayView joinedOptions);
// The names that an option list of category type 1, 2 or 3 offers; none for another type.
std::span<const std::string_view> categoryTypeNames(int type);

} // namespace FormAnalyser
