/*
 * Finds out how an HTML page's submission form is to be filled. SplitFormPieces cuts the page at
 * its form ends and keeps the pieces with a URL variable; AnalyseFormPiece runs one PieceAnalysis
 * over a piece and writes what it finds into the caller's engine record. The run names the engine
 * first, then reads the tags, then the option lists, and from the options picks a category type.
 * The crawler variant also turns a complete record into a one-line text. PageNames supplies the
 * engine names, a base taken from the page's host plus a number, and tells which are in use.
 */
#include "FormAnalyser.h"

#include "FieldNameTable.h"
#include "data/AddressSplit.h"
#include "data/IniFile.h"
#include "data/TextCompare.h"

#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <vector>
#include <cstring>
#include <string_view>

namespace FormAnalyser {

namespace {

// Substring search on bytes. Tags and option lists are short, where a first-byte scan
// beats memmem's set-up; long texts go to memmem, a two-way search linear in the text.
// Needles here are a few bytes long, so the short search is linear as well.
qsizetype find(QByteArrayView haystack, QByteArrayView needle, qsizetype from = 0)
{
    // The start is checked first, so the subtraction cannot go negative, and no sum is formed that
    // could overflow. A start equal to the size is allowed: an empty needle is then found there,
    // any other is not.
    if (from > haystack.size() || needle.size() > haystack.size() - from)
        return -1;
    if (needle.isEmpty())
        return from;
    if (haystack.size() - from < 4096) {
        // The view covers the whole haystack, so the position found already counts from its
        // beginning and needs no `from` added.
        const std::string_view text(haystack.data(), std::size_t(haystack.size()));
        const std::size_t at = text.find(std::string_view(needle.data(), std::size_t(needle.size())), std::size_t(from));
        return at == std::string_view::npos ? -1 : qsizetype(at);
    }
    const void *hit = memmem(haystack.data() + from, std::size_t(haystack.size() - from), needle.data(),
                             std::size_t(needle.size()));
    return hit ? static_cast<const char *>(hit) - haystack.data() : -1;
}

bool contains(QByteArrayView haystack, QByteArrayView needle)
{
    return find(haystack, needle) >= 0;
}

using TextCompare::upper;

// X directly followed by `tail`, or by a double quote and then `tail`.
bool containsAssignment(QByteArrayView upperTag, QByteArrayView assignment, QByteArrayView tail)
{
    // Tries each occurrence, as the first may have another value. The tail is compared as a
    // prefix: "NAME=" with "URL" accepts NAME=URL, NAME="URL" and also NAME=URLADDRESS.
    for (qsizetype at = find(upperTag, assignment); at >= 0; at = find(upperTag, assignment, at + 1)) {
        QByteArrayView rest = upperTag.sliced(at + assignment.size());
        if (rest.startsWith(tail))
            return true;
        if (rest.startsWith('"') && rest.sliced(1).startsWith(tail))
            return true;
    }
    return false;
}

// A record line ends each field at "|": one taken from a page would shift every field
// after it. A NUL would end the list that the line is read back from, and every record
// after it would be lost. Encoded, both reach the form's server as the same byte.
QByteArray fieldText(QByteArrayView text)
{
    QByteArray field = text.toByteArray();
    if (field.contains('|'))
        field.replace("|", "%7C");
    // The length is given explicitly because a plain "\0" literal would be read as an empty
    // string.
    if (field.contains('\0'))
        field.replace(QByteArrayView("\0", 1), "%00");
    return field;
}

// The text after the first X of the tag: one leading double quote skipped, then up to a
// double quote, a blank or ">". Empty when the tag holds no X.
QByteArray textAfter(QByteArrayView tag, QByteArrayView upperTag, QByteArrayView x)
{
    // The search runs on the upper-case copy and the result is cut from the original at the same
    // offsets, which keeps the page's own spelling. In <input name="Url" size=40> "NAME=" is at 7,
    // the quote at 12 is skipped, and 13 to 16 gives Url.
    const qsizetype at = find(upperTag, x);
    if (at < 0)
        return {};
    qsizetype begin = at + x.size();
    if (begin < tag.size() && tag[begin] == '"')
        ++begin;
    qsizetype end = begin;
    while (end < tag.size() && tag[end] != '"' && tag[end] != ' ' && tag[end] != '>')
        ++end;
    return fieldText(tag.sliced(begin, end - begin));
}

// The action runs to a blank or a double quote, or to the end of the tag less its ">".
QByteArray actionOf(QByteArrayView tag, QByteArrayView upperTag)
{
    const qsizetype at = find(upperTag, "ACTION=");
    if (at < 0)
        return {};
    // An unquoted action such as ACTION=/add.cgi> touches the closing ">", which must not become
    // part of the address. The ">" is missing when the text ended inside the tag.
    const qsizetype tagEnd = tag.endsWith('>') ? tag.size() - 1 : tag.size();
    qsizetype begin = at + 7;
    if (begin < tagEnd && tag[begin] == '"')
        ++begin;
    qsizetype end = begin;
    while (end < tagEnd && tag[end] != '"' && tag[end] != ' ')
        ++end;
    return begin < end ? tag.sliced(begin, end - begin).toByteArray() : QByteArray();
}

// Engine-record field of each field word of the name table.
std::optional<EngineField> fieldOfWord(std::string_view word)
{
    // The words must match exactly. One that is not listed here, such as "catagory", gives no
    // field, so text inputs and text areas pass over it and only selectTag deals with it.
    static constexpr std::array<std::pair<std::string_view, EngineField>, 13> Words{{
        {"url", EngineField::Url_Name},
        {"title", EngineField::Title_Name},
        {"email", EngineField::Email_Name},
        {"description", EngineField::Desc_Name},
        {"name", EngineField::Your_Name},
        {"phone", EngineField::Phone_Name},
        {"fax", EngineField::Fax_Name},
        {"city", EngineField::City_Name},
        {"keywords", EngineField::Key1_Name},
        {"zip", EngineField::Zip_Name},
        {"state", EngineField::State_Name},
        {"country", EngineField::Country_Name},
        {"address", EngineField::Address1_name},
    }};
    for (const auto &[w, field] : Words) {
        if (w == word)
            return field;
    }
    return std::nullopt;
}

// The spelling has to agree with the word used in FieldNameTable::Fields; otherwise no selection
// would be recognised as the category.
bool isCategoryWord(std::string_view word)
{
    return word == "catagory";
}

// The page's host, or the host that answers its forms.
QByteArray formHost(const QByteArray &host, const HostAliasTable *aliases)
{
    // The first pair with an exactly equal host wins, so the order of the table matters when a
    // host is listed twice.
    if (aliases) {
        for (const auto &[from, to] : *aliases) {
            if (from == host)
                return to;
        }
    }
    return host;
}

// Turns a form's action into a full address, based on the page that holds the form. For a page
// with the path /dir/add.htm, "/cgi/sub" goes directly after the origin, while "cgi/sub" becomes
// the origin plus /dir/cgi/sub.
QByteArray resolveAction(const QByteArray &action, QByteArrayView pageUrl, const HostAliasTable *aliases)
{
    // Besides passing absolute addresses through, this guarantees at least four characters below,
    // so that sliced(2) is always within the action.
    if (action.size() <= 3 || action.contains("http"))
        return action;
    TAddress page = SplitAddress(pageUrl);
    page.host = formHost(page.host, aliases);
    const QByteArray origin = originOf(page);
    if (action.startsWith('/'))
        return origin + action;
    if (action.startsWith("./"))
        return origin + '/' + action.sliced(2);
    // Two characters are dropped and the slash after them stays: "../cgi/add" gives the origin
    // plus "/cgi/add".
    if (action.startsWith('.'))
        return origin + action.sliced(2);
    // Without a path there is no directory to put in front, so the action is returned as the page
    // wrote it.
    if (page.path.isEmpty())
        return action;
    const qsizetype slash = page.path.lastIndexOf('/');
    // A page right under the root ("/links.htm", "/") has its siblings under the root.
    if (slash <= 0)
        return origin + '/' + action;
    // The slash is included in the part kept: in "/dir/add.htm" it is at 4, and first(5) is
    // "/dir/".
    return origin + page.path.first(slash + 1) + action;
}

// Category names that a type's option list must all offer.
constexpr std::array<std::string_view, 30> Type3{
    "Automotive", "Business",      "Communications", "Community", "Computers",  "Consumer",
    "Education",  "Employment",    "Entertainment",  "Finance",   "Government", "Health",
    "Internet",   "Manufacturing", "Media",          "Medical",   "Miscellaneous", "News",
    "Opportunities", "Personal",   "Politics",       "Publishing", "Recreation", "Reference",
    "Religion",   "Sci-Tech",      "Services",       "Transportation", "Travel", "Web_Stuff"};
constexpr std::array<std::string_view, 10> Type2{"Business", "Computers", "Education",  "Entertainment",
                                                 "Government", "Personal", "Health", "Recreation",
                                                 "Web Stuff", "Miscellaneous"};
// Each of these names is also in Type2 and Type3, so a list that fits one of those fits this one
// too. categoryTypeOf therefore has to test this type last.
constexpr std::array<std::string_view, 7> Type1{"Business",   "Computers", "Education",    "Entertainment",
                                                "Government", "Personal",  "Miscellaneous"};

// A name counts as offered when it occurs anywhere in the joined text, in this exact case: the
// option "Health and Fitness" satisfies "Health". The line feeds between the options keep a name
// from being matched across two of them.
template<std::size_t N>
bool offersAll(QByteArrayView joined, const std::array<std::string_view, N> &names)
{
    for (std::string_view name : names) {
        if (!contains(joined, QByteArrayView(name.data(), qsizetype(name.size()))))
            return false;
    }
    return true;
}

// The texts an option list shows: bare <OPTION> entries with light filtering, and the
// selected entry as it stands. Each block is walked once with a cursor.
void collectOptionTexts(QByteArrayView block, QByteArrayView upperBlock, QList<QByteArray> &options)
{
    // With no bare <OPTION> this is -1 and the loop does not run. In "<SELECT><OPTION>Arts" it is
    // 8: the first round finds nothing between the ">" at 7 and the "<" at 8, the second takes
    // "Arts" from 16 to 20, and 20 ends the loop.
    const qsizetype lastOption = upperBlock.lastIndexOf("<OPTION>");
    qsizetype pos = 0;
    while (pos <= lastOption) {
        pos = block.indexOf('>', pos) + 1; // a ">" is there: "<OPTION>" follows
        const qsizetype lt = block.indexOf('<', pos);
        const qsizetype end = lt < 0 ? block.size() : lt;
        QByteArrayView text = block.sliced(pos, end - pos);
        // The cut comes before the test for empty text, so an entry that starts with "&nbsp;" is
        // left out altogether.
        const qsizetype nbsp = find(text, "&nbsp;");
        if (nbsp >= 0)
            text = text.first(nbsp);
        if (!text.isEmpty() && text != " " && text != "\r" && text != "\n" && text != "\r\n") {
            if (text.startsWith(' '))
                text = text.sliced(1);
            if (text.startsWith('\r'))
                text = text.sliced(1);
            if (text.startsWith('\n'))
                text = text.sliced(1);
            options.append(text.toByteArray());
        }
        pos = end;
    }
    constexpr QByteArrayView Selected = "<OPTION SELECTED>";
    // This second walk starts again at the beginning of the block, so selected entries follow the
    // bare ones, and one may be listed twice. That does not matter to categoryTypeOf, which only
    // asks whether a name occurs.
    for (qsizetype at = find(upperBlock, Selected); at >= 0; at = find(upperBlock, Selected, pos)) {
        const qsizetype begin = at + Selected.size();
        const qsizetype lt = block.indexOf('<', begin);
        pos = lt < 0 ? block.size() : lt;
        options.append(block.sliced(begin, pos - begin).toByteArray());
    }
}

// Handles one <SELECT block after the other. A block that is never closed runs to the end of the
// text, and the next search then starts at the end and stops the loop.
QList<QByteArray> optionTexts(QByteArrayView text, QByteArrayView upperText)
{
    QList<QByteArray> options;
    for (qsizetype start = find(upperText, "<SELECT"); start >= 0; start = find(upperText, "<SELECT", start)) {
        const qsizetype close = find(upperText, "</SELECT", start + 1);
        // 8 is the length of "</SELECT", so the block ends just before the closing tag's ">".
        const qsizetype end = close < 0 ? text.size() : close + 8;
        collectOptionTexts(text.sliced(start, end - start), upperText.sliced(start, end - start), options);
        start = end;
    }
    return options;
}

// The one analysis of a piece: holds the cleaned text and the option list.
class PieceAnalysis
{
public:
    // Fills both copies in step, one byte for one byte, so an offset found in m_upper is valid in
    // m_text. Only the letters a to z are changed. Dropping the line ends joins a tag that the
    // page breaks over several lines.
    PieceAnalysis(QByteArrayView piece, const Input &input, TEngineRecord &fields)
        : m_input(input), m_fields(fields)
    {
        // The crawler variant keeps NUL bytes here; fieldText later encodes those that end up in a
        // field.
        const bool dropNul = input.variant == Variant::MainWindow;
        m_text.resize(piece.size());
        m_upper.resize(piece.size());
        char *text = m_text.data();
        char *upperText = m_upper.data();
        for (const char c : piece) {
            if (c == '\n' || c == '\r' || (c == '\0' && dropNul))
                continue;
            *text++ = c;
            *upperText++ = (c >= 'a' && c <= 'z') ? char(c - ('a' - 'A')) : c;
        }
        // Both copies were sized for the whole piece, so the part left over by dropped bytes must
        // be cut off.
        m_text.truncate(text - m_text.constData());
        m_upper.truncate(upperText - m_upper.constData());
    }

    Outcome run();

private:
    bool nameEngine();
    bool savedBefore(const PageNames &names, qint64 firstFree) const;
    void scanTag(QByteArrayView tag, QByteArrayView upperTag);
    void formTag(QByteArrayView tag, QByteArrayView upperTag);
    void inputTag(QByteArrayView tag, QByteArrayView upperTag);
    void textAreaTag(QByteArrayView tag, QByteArrayView upperTag);
    void selectTag(QByteArrayView tag, QByteArrayView upperTag);
    void complete(Outcome &outcome, const QByteArray &joinedOptions);
    void store(Outcome &outcome);

    // Both references belong to the caller and must outlive the analysis; results are written
    // straight into the caller's record.
    const Input &m_input;
    TEngineRecord &m_fields;
    QByteArray m_text;
    QByteArray m_upper;
    // Holds the VALUE texts met by scanTag first, then the texts shown by the option lists. Both
    // kinds count when the category type is chosen.
    QList<QByteArray> m_options;
};

// The order of the steps matters. Naming may reset the record, so it precedes the tags; complete
// needs the category variable found in the tags and the type found from the options; store reads
// what complete has left.
Outcome PieceAnalysis::run()
{
    Outcome outcome;
    // A refused piece leaves the record untouched, as nameEngine returns false before it writes
    // anything.
    if (!nameEngine()) {
        outcome.dropped = true;
        return outcome;
    }
    for (qsizetype start = m_text.indexOf('<'); start >= 0;) {
        if (m_input.beforeTag)
            m_input.beforeTag(start, m_text.size());
        const qsizetype gt = m_text.indexOf('>', start);
        // A tag ends at the first ">", even one inside a quoted value. Without a ">" the rest of
        // the text is taken as one tag, which ends the loop.
        const qsizetype end = gt < 0 ? m_text.size() : gt + 1;
        scanTag(QByteArrayView(m_text).sliced(start, end - start), QByteArrayView(m_upper).sliced(start, end - start));
        start = m_text.indexOf('<', end);
    }
    const QList<QByteArray> collected = optionTexts(m_text, m_upper);
    m_options += collected;
    QByteArray joined;
    for (qsizetype i = 0; i < m_options.size(); ++i) {
        if (i > 0)
            joined += '\n';
        joined += m_options[i];
    }
    outcome.categoryType = categoryTypeOf(joined);
    complete(outcome, joined);
    if (m_input.variant == Variant::Crawler)
        store(outcome);
    return outcome;
}

// Chooses the engine's name and starts its record. Returns false in the crawler variant when the
// page is already listed under one of its candidate names. The main window variant always gets a
// name and keeps the other fields of the record as they are.
bool PieceAnalysis::nameEngine()
{
    static const QList<QByteArray> NoNames;
    // Built only when the caller supplies no PageNames. It is declared at this level because
    // `names` may refer to it until the end of the method.
    std::optional<PageNames> prepared;
    if (!m_input.pageNames)
        prepared.emplace(m_input.pageUrl, m_input.knownNames ? *m_input.knownNames : NoNames);
    const PageNames &names = m_input.pageNames ? *m_input.pageNames : *prepared;
    if (m_input.variant == Variant::Crawler) {
        qint64 n = 0;
        // With the entries of this page known beforehand, the free number is taken directly and
        // savedBefore looks only at those entries.
        if (m_input.samePage) {
            n = names.firstFree();
            if (savedBefore(names, n))
                return false;
        } else {
            const QByteArray pageUpper = upper(m_input.pageUrl);
            // Goes through the numbers in use and stops at the first unused one, which becomes the
            // name. A number can be in use without an entry that equals the candidate; listedAt
            // then gives -1 and there is no page to compare.
            for (; names.occurs(n); ++n) {
                const qsizetype equal = names.listedAt(n);
                if (equal >= 0 && m_input.showKnown && upper(m_input.showKnown(equal)) == pageUpper)
                    return false;
            }
        }
        // The method is carried over the reset, so a piece whose tags set none keeps the one from
        // before.
        const QByteArray method = m_fields[EngineField::Method];
        m_fields = TEngineRecord();
        m_fields[EngineField::Method] = method;
        m_fields.Site_Name = names.candidate(n);
    } else {
        m_fields.Site_Name = names.uniqueName();
    }
    m_fields[EngineField::Site_Url] = fieldText(m_input.pageUrl);
    return true;
}

// Whether one of the taken candidates before `firstFree` is listed first by an entry
// that holds this page: the first such candidate is the one the step-by-step test stops at.
bool PieceAnalysis::savedBefore(const PageNames &names, qint64 firstFree) const
{
    // Looks for the lowest number, as samePage need not be in the order of the numbers. If the
    // page is held by entries numbered 2 and 1 and the first free number is 3, the one numbered 1
    // is chosen.
    qint64 first = -1;
    qsizetype firstIndex = -1;
    for (const qsizetype index : *m_input.samePage) {
        if (!m_input.knownNames || index < 0 || index >= m_input.knownNames->size())
            continue;
        const qint64 n = names.numberOf(m_input.knownNames->at(index));
        // An entry counts only if listedAt gives this very index: of several entries with the same
        // name, the first in the list stands for it.
        if (n >= 0 && n < firstFree && names.listedAt(n) == index && (first < 0 || n < first)) {
            first = n;
            firstIndex = index;
        }
    }
    if (first < 0)
        return false;
    // The returned address is not needed. The call leaves the matching entry as the last one
    // shown, just as the step-by-step test does.
    if (m_input.showKnown)
        m_input.showKnown(firstIndex);
    return true;
}

// Applies the rules to one tag. They do not exclude each other, so a tag may pass through several,
// and since a later tag can overwrite a field, the order of the tags on the page counts.
void PieceAnalysis::scanTag(QByteArrayView tag, QByteArrayView upperTag)
{
    // Every rule needs an "=" ("NAME=", "METHOD=", "VALUE="): most tags of a page
    // (<p>, <br>, <option>, end tags) are passed over on one byte scan.
    if (!tag.contains('='))
        return;
    if (contains(upperTag, "METHOD="))
        formTag(tag, upperTag);
    if (contains(upperTag, "OPTION VALUE="))
        m_options.append(textAfter(tag, upperTag, "ALUE="));
    // The rules for inputs, hidden values, text areas and selects all take a "NAME=".
    if (!contains(upperTag, "NAME="))
        return;
    if (contains(upperTag, "INPUT") && !contains(upperTag, "HIDDEN"))
        inputTag(tag, upperTag);
    // The pairs add up over the tags: TYPE=HIDDEN NAME=id VALUE=7 appends "&id=7".
    if (containsAssignment(upperTag, "TYPE=", "HIDDEN") && contains(upperTag, "ALUE="))
        m_fields[EngineField::Hidden] += '&' + textAfter(tag, upperTag, "NAME=") + '=' + textAfter(tag, upperTag, "ALUE=");
    if (contains(upperTag, "TEXTAREA"))
        textAreaTag(tag, upperTag);
    if (contains(upperTag, "SELECT NAME="))
        selectTag(tag, upperTag);
}

// Sets method and address together or not at all, so the two come from the same tag. With several
// such tags in a piece the last one with an action wins.
void PieceAnalysis::formTag(QByteArrayView tag, QByteArrayView upperTag)
{
    const QByteArray action = actionOf(tag, upperTag);
    if (action.isEmpty())
        return;
    m_fields[EngineField::Method] = containsAssignment(upperTag, "METHOD=", "POST") ? "POST" : "GET";
    // Encoding comes last, so that a "|" from the page's own address is covered as well as one
    // from the action.
    m_fields[EngineField::cgi_url] = fieldText(resolveAction(action, m_input.pageUrl, m_input.aliases));
}

void PieceAnalysis::inputTag(QByteArrayView tag, QByteArrayView upperTag)
{
    // Where each "NAME=" of the tag ends: the table's 32 names are tested there, not
    // searched for again in the whole tag.
    QVarLengthArray<qsizetype, 4> values;
    // 5 is the length of "NAME=", so each stored position is where the value, or its opening
    // quote, begins.
    for (qsizetype at = find(upperTag, "NAME="); at >= 0; at = find(upperTag, "NAME=", at + 1))
        values.append(at + 5);
    if (values.isEmpty())
        return;
    // A table name matches as a prefix of the value, so a longer variable name that begins with it
    // is accepted too. The table names have to be in upper case, as the tag is compared in its
    // upper-case form.
    const auto named = [&](QByteArrayView name) {
        for (const qsizetype at : values) {
            const QByteArrayView rest = upperTag.sliced(at);
            if (rest.startsWith(name) || (rest.startsWith('"') && rest.sliced(1).startsWith(name)))
                return true;
        }
        return false;
    };
    const bool submit = containsAssignment(upperTag, "TYPE=", "SUBMIT");
    const QByteArray variable = textAfter(tag, upperTag, "NAME=");
    // The loop does not stop at a match: one variable may fill several fields, and of several rows
    // for the same field the last sets it. A submit button fills none, whatever its name.
    for (int i = 0; i < FieldNameTable::Size; ++i) {
        if (submit || !named(FieldNameTable::Names[std::size_t(i)]))
            continue;
        if (const auto field = fieldOfWord(FieldNameTable::Fields[std::size_t(i)]))
            m_fields[*field] = variable;
    }
}

// Unlike inputTag, compares the whole variable name, and the first row with that name decides,
// even if its word has no field.
void PieceAnalysis::textAreaTag(QByteArrayView tag, QByteArrayView upperTag)
{
    const QByteArray variable = textAfter(tag, upperTag, "NAME=");
    const QByteArray key = upper(variable);
    for (int i = 0; i < FieldNameTable::Size; ++i) {
        if (key == FieldNameTable::Names[std::size_t(i)]) {
            if (const auto field = fieldOfWord(FieldNameTable::Fields[std::size_t(i)]))
                m_fields[*field] = variable;
            return;
        }
    }
}

// Looks only for the category. A row with the right name but another word does not end the search,
// and a selection that fits no category row leaves the record unchanged.
void PieceAnalysis::selectTag(QByteArrayView tag, QByteArrayView upperTag)
{
    const QByteArray variable = textAfter(tag, upperTag, "NAME=");
    const QByteArray key = upper(variable);
    for (int i = 0; i < FieldNameTable::Size; ++i) {
        if (key == FieldNameTable::Names[std::size_t(i)] && isCategoryWord(FieldNameTable::Fields[std::size_t(i)])) {
            m_fields[EngineField::Catagory_Name] = variable;
            return;
        }
    }
}

void PieceAnalysis::complete(Outcome &outcome, const QByteArray &joinedOptions)
{
    const int type = outcome.categoryType;
    if (m_input.variant == Variant::MainWindow) {
        // Types count from 1 and the list from 0, so type 3 takes catTypes[2]. Type 0, or a type
        // beyond the list, leaves Cat_Type as it is.
        if (type > 0 && type <= m_input.catTypes.size())
            m_fields[EngineField::Cat_Type] = m_input.catTypes[type - 1];
        return;
    }
    if (type > 0) {
        m_fields[EngineField::Cat_Type] = "Cat" + QByteArray::number(type);
        return;
    }
    // A category selection that fits no type is sent as a fixed value, and the record
    // asks for no category mapping.
    QByteArray &category = m_fields[EngineField::Catagory_Name];
    // The order is the preference. If the options hold "Other" but neither of the first two, a
    // category variable "cat" gives the hidden pair "&cat=Other".
    for (const char *fixed : {"Business", "Miscellaneous", "Other"}) {
        if (contains(joinedOptions, fixed) && !category.isEmpty()) {
            m_fields[EngineField::Hidden] = '&' + category + '=' + fixed;
            // A marker that keeps the field from being empty, as store refuses a record without a
            // category. store removes it before the line is built.
            category = "default";
            return;
        }
    }
    // With neither a type nor a fixed value the category cannot be filled in, and the empty field
    // makes store turn the record down.
    category.clear();
}

// Builds the line for the engine list, or returns with storedLine unset when the record is
// incomplete or its name is taken.
void PieceAnalysis::store(Outcome &outcome)
{
    if (m_fields[EngineField::cgi_url].isEmpty())
        return;
    if (m_fields[EngineField::Url_Name].isEmpty() || m_fields[EngineField::Catagory_Name].isEmpty())
        return;
    if (m_fields[EngineField::Catagory_Name] == "default")
        m_fields[EngineField::Catagory_Name].clear();
    if (m_input.knownNames && !m_fields.Site_Name.isEmpty()) {
        for (const QByteArray &name : *m_input.knownNames) {
            // A listed name that merely contains the new one blocks it too: "example" is refused
            // when "myexample2" is in the list.
            if (contains(name, m_fields.Site_Name))
                return;
        }
    }
    const QByteArray built = BuildEngineRecordLine(m_fields);
    // The buffer can stay uninitialised because the loop only drops or replaces bytes: it never
    // writes more than `built` holds, and the unused end is cut off afterwards.
    QByteArray line(built.size(), Qt::Uninitialized);
    char *out = line.data();
    // The line must stay one line of the list it is read back from, whatever the page held.
    for (const char c : built) {
        if (c != '\r' && c != '\n' && c != '\0')
            *out++ = c == ' ' ? '+' : c;
    }
    line.truncate(out - line.constData());
    outcome.storedLine = std::move(line);
}

} // namespace

// Reads the substitute hosts from the settings file. A pair with either side empty is skipped, so
// formHost cannot replace a host by nothing.
HostAliasTable LoadHostAliasTable(const QString &settingsFile)
{
    HostAliasTable table;
    for (auto &[host, substitute] : TIniFile(settingsFile).snapshot().entries(HostAliasSection)) {
        if (!host.isEmpty() && !substitute.isEmpty())
            table.append({host, substitute});
    }
    return table;
}

// Returns views into `page`, so the page's bytes must outlive the list. Each piece after the first
// begins with the form end that closed the one before, and the last runs to the end of the page.
QList<QByteArrayView> SplitFormPieces(QByteArrayView page)
{
    QList<QByteArrayView> pieces;
    const QByteArray upperPage = upper(page);
    qsizetype cursor = 0;
    // Sizes are signed, so an empty page compares 0 with -1 and gives no pieces.
    while (cursor < page.size() - 1) {
        // Searching from cursor + 1 passes over the form end at the cursor, which would otherwise
        // be found again and stop any progress.
        const qsizetype end = find(upperPage, "</FOR", cursor + 1);
        const qsizetype pieceEnd = end < 0 ? page.size() : end;
        const QByteArrayView upperPiece = QByteArrayView(upperPage).sliced(cursor, pieceEnd - cursor);
        if (containsAssignment(upperPiece, "NAME=", "URL") || containsAssignment(upperPiece, "NAME=", "NEWURL"))
            pieces.append(page.sliced(cursor, pieceEnd - cursor));
        if (end < 0)
            break;
        cursor = end;
    }
    return pieces;
}

Outcome AnalyseFormPiece(QByteArrayView piece, const Input &input, TEngineRecord &fields)
{
    return PieceAnalysis(piece, input, fields).run();
}

PageNames::PageNames(QByteArrayView pageUrl, const QList<QByteArray> &names)
    : m_numbers(hostBaseName(pageUrl))
{
    m_numbers.addAll(names);
    const QByteArray &base = m_numbers.base();
    if (!base.isEmpty() && !m_numbers.taken(0))
        return; // no name holds the base, so none equals a candidate
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QByteArrayView name = names[i];
        if (name.size() < base.size() || !TextCompare::equalIgnoringCase(name.first(base.size()), base))
            continue;
        const QByteArrayView digits = name.sliced(base.size());
        // A name equal to the base has no digits left, and the test holds for an empty range, so
        // it is listed as candidate 0.
        if (std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            m_listed.push_back({digits.toByteArray(), i});
    }
    // Digits are ordered as text, "10" before "2"; listedAt and add search with the same order.
    // The stable sort keeps equal digits in index order, so a search meets the earliest entry
    // first.
    std::stable_sort(m_listed.begin(), m_listed.end(),
                     [](const Listed &a, const Listed &b) { return a.digits < b.digits; });
}

// The inverse of a candidate's name, with the case of the base ignored. For the base "example",
// "Example" gives 0 and "example12" gives 12, while "example012", "examples" and a number too
// large for qint64 give -1.
qint64 PageNames::numberOf(QByteArrayView name) const
{
    const QByteArray &base = m_numbers.base();
    if (name.size() < base.size() || !TextCompare::equalIgnoringCase(name.first(base.size()), base))
        return -1;
    const QByteArrayView digits = name.sliced(base.size());
    if (digits.isEmpty())
        return base.isEmpty() ? -1 : 0;
    bool ok = false;
    const qint64 n = digits.toLongLong(&ok);
    // Only the digits a candidate is written with: no sign, no leading zero.
    return ok && n > 0 && QByteArray::number(n) == digits ? n : -1;
}

// Keeps the prepared names up to date when an entry joins the list. The index should be higher
// than those already held, as the new entry goes behind its equals and listedAt reports the first.
void PageNames::add(const QByteArray &name, qsizetype index)
{
    // Every name is passed on, before the tests below, which only decide whether it can equal a
    // candidate.
    m_numbers.add(name);
    const QByteArray &base = m_numbers.base();
    if (name.size() < base.size() || !TextCompare::equalIgnoringCase(QByteArrayView(name).first(base.size()), base))
        return;
    const QByteArray digits = name.sliced(base.size());
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return;
    // After every entry with the same digits, as the list is in index order among equals.
    const auto at = std::upper_bound(m_listed.begin(), m_listed.end(), digits,
                                     [](const QByteArray &d, const Listed &e) { return d < e.digits; });
    m_listed.insert(at, {digits, index});
}

// Gives the index of the first entry whose name is candidate n, or -1. Candidate 0 is the bare
// base, so it is looked up with empty digits.
qsizetype PageNames::listedAt(qint64 n) const
{
    const QByteArray digits = n == 0 ? QByteArray() : QByteArray::number(n);
    const auto it = std::lower_bound(m_listed.begin(), m_listed.end(), digits,
                                     [](const Listed &e, const QByteArray &d) { return e.digits < d; });
    return it != m_listed.end() && it->digits == digits ? it->index : -1;
}

// Tests from the most demanding list down and returns the first type whose names are all offered,
// or 0. Testing type 1 earlier would hide the other two.
int categoryTypeOf(QByteArrayView joinedOptions)
{
    if (offersAll(joinedOptions, Type3))
        return 3;
    if (offersAll(joinedOptions, Type2))
        return 2;
    if (offersAll(joinedOptions, Type1))
        return 1;
    return 0;
}

// The spans point into constants that last as long as the program, so callers may keep them. A
// type outside 1 to 3 gives an empty span.
std::span<const std::string_view> categoryTypeNames(int type)
{
    switch (type) {
    case 1:
        return Type1;
    case 2:
        return Type2;
    case 3:
        return Type3;
    default:
        return {};
    }
}

} // namespace FormAnalyser
