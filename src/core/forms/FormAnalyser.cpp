#include "FormAnalyser.h"

#include "CategoryTypes.h"
#include "FieldNameTable.h"
#include "FormEncoding.h"
#include "HtmlTags.h"
#include "LiveForm.h"
#include "core/data/AddressSplit.h"
#include "core/data/ByteSearch.h"
#include "core/data/TextCompare.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

namespace FormAnalyser {

namespace {

bool contains(QByteArrayView haystack, QByteArrayView needle)
{
    return findBytes(haystack, needle) >= 0;
}

using TextCompare::upper;

// A record line ends each field at "|": one taken from a page would shift every field
// after it. A NUL would end the list that the line is read back from, and every record
// after it would be lost. Encoded, both reach the form's server as the same byte.
QByteArray fieldText(QByteArrayView text)
{
    QByteArray field = text.toByteArray();
    if (field.contains('|'))
        field.replace("|", "%7C");
    if (field.contains('\0'))
        field.replace(QByteArrayView("\0", 1), "%00");
    return field;
}

// Engine-record field of each field word of the name table.
std::optional<EngineField> fieldOfWord(std::string_view word)
{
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

bool isCategoryWord(std::string_view word)
{
    return word == "catagory";
}

// The entry of the name table that is the variable's name, without regard to case; -1
// when none is.
int tableEntryNamed(const QByteArray &name)
{
    const QByteArray key = upper(name);
    for (int i = 0; i < FieldNameTable::Size; ++i) {
        if (key == FieldNameTable::Names[std::size_t(i)])
            return i;
    }
    return -1;
}

// The texts an option list shows: bare <OPTION> entries with light filtering, and the
// selected entry as it stands. Each block is walked once with a cursor.
void collectOptionTexts(QByteArrayView block, QByteArrayView upperBlock, QList<QByteArray> &options)
{
    const qsizetype lastOption = upperBlock.lastIndexOf("<OPTION>");
    qsizetype pos = 0;
    while (pos <= lastOption) {
        pos = block.indexOf('>', pos) + 1; // a ">" is there: "<OPTION>" follows
        const qsizetype lt = block.indexOf('<', pos);
        const qsizetype end = lt < 0 ? block.size() : lt;
        QByteArrayView text = block.sliced(pos, end - pos);
        const qsizetype nbsp = findBytes(text, "&nbsp;");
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
    for (qsizetype at = findBytes(upperBlock, Selected); at >= 0; at = findBytes(upperBlock, Selected, pos)) {
        const qsizetype begin = at + Selected.size();
        const qsizetype lt = block.indexOf('<', begin);
        pos = lt < 0 ? block.size() : lt;
        options.append(block.sliced(begin, pos - begin).toByteArray());
    }
}

QList<QByteArray> optionTexts(QByteArrayView text, QByteArrayView upperText)
{
    QList<QByteArray> options;
    for (qsizetype start = findBytes(upperText, "<SELECT"); start >= 0;
         start = findBytes(upperText, "<SELECT", start)) {
        const qsizetype close = findBytes(upperText, "</SELECT", start + 1);
        const qsizetype end = close < 0 ? text.size() : close + 8;
        collectOptionTexts(text.sliced(start, end - start), upperText.sliced(start, end - start), options);
        start = end;
    }
    return options;
}

// Whether the tag has a name that begins with URL or NEWURL, without regard to case.
bool namesUrlVariable(const HtmlTags::Tag &tag)
{
    const auto beginsWith = [](QByteArrayView text, QByteArrayView lowerStart) {
        return text.size() >= lowerStart.size()
               && TextCompare::equalIgnoringCase(text.first(lowerStart.size()), lowerStart);
    };
    const HtmlTags::Attribute *name = tag.find("name");
    return name && HtmlTags::withDecodedValue(name->value, [&](QByteArrayView value) {
               return beginsWith(value, "url") || beginsWith(value, "newurl");
           });
}

// The one analysis of a piece: holds the piece's text and the option list.
class PieceAnalysis
{
public:
    PieceAnalysis(QByteArrayView piece, const Input &input, TEngineRecord &fields)
        : m_input(input),
          m_fields(fields),
          m_tagText(piece)
    {
        if (input.variant == Variant::MainWindow && piece.contains('\0')) {
            m_withoutNul = piece.toByteArray();
            m_withoutNul.replace(QByteArrayView("\0", 1), "");
            m_tagText = m_withoutNul;
        }
    }

    Outcome run();

private:
    bool nameEngine();
    void scanTag(const HtmlTags::Tag &tag);
    void formTag(const HtmlTags::Tag &tag);
    void inputTag(const HtmlTags::Tag &tag);
    void hiddenTag(const HtmlTags::Tag &tag);
    // What a browser sends besides the variables the record names, when the piece's form
    // is read as a browser holds it.
    std::optional<QByteArray> sentBesidesVariables() const;
    void textAreaTag(const HtmlTags::Tag &tag);
    void selectTag(const HtmlTags::Tag &tag);
    void setVariable(std::optional<EngineField> field, const QByteArray &name);
    void collectOptionTexts();
    void complete(Outcome &outcome, const QByteArray &joinedOptions);
    void store(Outcome &outcome);

    const Input &m_input;
    TEngineRecord &m_fields;
    QByteArrayView m_tagText;
    QByteArray m_withoutNul;
    QList<QByteArray> m_options;
    qsizetype m_firstSelect = -1; // where the first select tag begins
    std::optional<FormActions> m_ownActions;
    bool m_formOpened = false;
};

Outcome PieceAnalysis::run()
{
    Outcome outcome;
    if (!nameEngine()) {
        outcome.dropped = true;
        return outcome;
    }
    const QByteArray hiddenBefore = m_fields[EngineField::Hidden]; // of the pieces before, in the main window
    HtmlTags::TagReader reader(m_tagText);
    HtmlTags::Tag tag;
    while (reader.next(tag)) {
        if (m_input.beforeTag)
            m_input.beforeTag(tag.begin, m_tagText.size());
        if (!tag.isEnd)
            scanTag(tag);
    }
    if (const std::optional<QByteArray> besides = sentBesidesVariables())
        m_fields[EngineField::Hidden] = hiddenBefore + *besides;
    collectOptionTexts();
    QByteArray joined;
    for (qsizetype i = 0; i < m_options.size(); ++i) {
        if (i > 0)
            joined += '\n';
        joined += m_options[i];
    }
    outcome.categoryType = CategoryTypes::typeOf(joined);
    complete(outcome, joined);
    if (m_input.variant == Variant::Crawler)
        store(outcome);
    return outcome;
}

bool PieceAnalysis::nameEngine()
{
    static const QList<QByteArray> NoNames;
    std::optional<EngineNames> prepared;
    if (!m_input.pageNames)
        prepared.emplace(m_input.pageUrl, m_input.knownNames ? *m_input.knownNames : NoNames);
    const EngineNames &names = m_input.pageNames ? *m_input.pageNames : *prepared;
    if (m_input.variant == Variant::Crawler) {
        const std::optional<qint64> n =
            names.crawlerNumber(m_input.pageUrl, m_input.knownNames, m_input.samePage, m_input.showKnown);
        if (!n)
            return false;
        const QByteArray method = m_fields[EngineField::Method];
        m_fields = TEngineRecord();
        m_fields[EngineField::Method] = method;
        m_fields.Site_Name = names.candidate(*n);
    } else {
        m_fields.Site_Name = names.uniqueName();
    }
    m_fields[EngineField::Site_Url] = fieldText(m_input.pageUrl);
    return true;
}

// The texts that the option lists show, read with the line breaks removed, so that an
// option text that goes on over two lines is one text. Only the text from the first
// select on can hold one.
void PieceAnalysis::collectOptionTexts()
{
    if (m_firstSelect < 0)
        return;
    QByteArray text = m_tagText.sliced(m_firstSelect).toByteArray();
    text.removeIf([](char c) { return c == '\n' || c == '\r'; });
    m_options += optionTexts(text, upper(text));
}

void PieceAnalysis::scanTag(const HtmlTags::Tag &tag)
{
    // Most tags of a page (<p>, <td>, <a>, <br>) are passed over on their first letter.
    switch (tag.name.isEmpty() ? 0 : tag.name.front() | 0x20) {
    case 'f':
        if (tag.is("form"))
            formTag(tag);
        break;
    case 'i':
        if (tag.is("input"))
            inputTag(tag);
        break;
    case 't':
        if (tag.is("textarea"))
            textAreaTag(tag);
        break;
    case 's':
        if (tag.is("select")) {
            if (m_firstSelect < 0)
                m_firstSelect = tag.begin;
            selectTag(tag);
        }
        break;
    case 'o':
        if (tag.is("option")) {
            if (auto value = tag.attribute("value"))
                m_options.append(std::move(*value));
        }
        break;
    default:
        break;
    }
}

// A browser opens no form inside another: the first form tag of the piece is the form
// that its inputs belong to. A form without a method, or with one a browser does not
// know, is sent by GET; a "dialog" form only closes its dialog and sends nothing.
void PieceAnalysis::formTag(const HtmlTags::Tag &tag)
{
    if (m_formOpened)
        return;
    m_formOpened = true;
    const bool post = tag.attributeIs("method", "post");
    m_fields[EngineField::Method] = post ? "POST" : "GET";
    if (tag.attributeIs("method", "dialog")) {
        m_fields[EngineField::cgi_url].clear();
        return;
    }
    if (!m_input.actions && !m_ownActions)
        m_ownActions.emplace(actionsFor(m_tagText, m_input));
    const FormActions &actions = m_input.actions ? *m_input.actions : *m_ownActions;
    m_fields[EngineField::cgi_url] = fieldText(actions.resolve(tag.attribute("action"), !post));
}

void PieceAnalysis::inputTag(const HtmlTags::Tag &tag)
{
    if (tag.attributeIs("type", "hidden")) {
        hiddenTag(tag);
        return;
    }
    const std::optional<QByteArray> name = tag.attribute("name");
    if (!name || name->isEmpty() || tag.attributeIs("type", "submit"))
        return;
    const QByteArray key = upper(*name);
    for (int i = 0; i < FieldNameTable::Size; ++i) {
        if (key.startsWith(FieldNameTable::Names[std::size_t(i)]))
            setVariable(fieldOfWord(FieldNameTable::Fields[std::size_t(i)]), *name);
    }
}

// The run sends the hidden text as it is stored, so it is stored as a browser sends it:
// an input without a value sends its name with an empty value.
void PieceAnalysis::hiddenTag(const HtmlTags::Tag &tag)
{
    const std::optional<QByteArray> name = tag.attribute("name");
    if (!name || name->isEmpty())
        return;
    QByteArray &hidden = m_fields[EngineField::Hidden];
    hidden += '&';
    appendFormEncoded(hidden, withCrLf(*name));
    hidden += '=';
    appendFormEncoded(hidden, withCrLf(tag.attribute("value").value_or(QByteArray())));
}

// The fields of the form that the record does not name, with their defaults, and the first
// submit button's pair, stored as the run sends them: without the form, the hidden inputs
// only, as they were found.
std::optional<QByteArray> PieceAnalysis::sentBesidesVariables() const
{
    if (!m_formOpened)
        return std::nullopt;
    const FormActions none(m_input.pageUrl, std::nullopt, nullptr); // the action is not wanted here
    const QList<LiveForm::Form> forms = LiveForm::readForms(m_tagText, none);
    if (forms.isEmpty())
        return std::nullopt;
    QList<QByteArray> named;
    for (int f = 0; f < EngineFieldCount; ++f) {
        const EngineField field = EngineField(f);
        if (field != EngineField::Site_Url && field != EngineField::cgi_url && field != EngineField::Hidden
            && field != EngineField::Method && field != EngineField::Cat_Type && !m_fields[field].isEmpty())
            named.append(formDecode(m_fields[field])); // records hold the names form-encoded
    }
    QByteArray sent;
    for (const LiveForm::Field &field : forms.constFirst().fields) {
        if (named.contains(field.name))
            continue;
        sent += '&';
        appendFormEncoded(sent, withCrLf(field.name));
        sent += '=';
        if (!field.file)
            appendFormEncoded(sent, withCrLf(field.value));
    }
    return sent;
}

void PieceAnalysis::textAreaTag(const HtmlTags::Tag &tag)
{
    const std::optional<QByteArray> name = tag.attribute("name");
    if (const int i = name ? tableEntryNamed(*name) : -1; i >= 0)
        setVariable(fieldOfWord(FieldNameTable::Fields[std::size_t(i)]), *name);
}

void PieceAnalysis::selectTag(const HtmlTags::Tag &tag)
{
    const std::optional<QByteArray> name = tag.attribute("name");
    if (const int i = name ? tableEntryNamed(*name) : -1;
        i >= 0 && isCategoryWord(FieldNameTable::Fields[std::size_t(i)]))
        setVariable(EngineField::Catagory_Name, *name);
}

// Variable names are kept as the run sends them: form-encoded, like the hidden values.
void PieceAnalysis::setVariable(std::optional<EngineField> field, const QByteArray &name)
{
    if (field)
        m_fields[*field] = formEncode(name);
}

void PieceAnalysis::complete(Outcome &outcome, const QByteArray &joinedOptions)
{
    const int type = outcome.categoryType;
    if (m_input.variant == Variant::MainWindow) {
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
    for (const char *fixed : {"Business", "Miscellaneous", "Other"}) {
        if (contains(joinedOptions, fixed) && !category.isEmpty()) {
            m_fields[EngineField::Hidden] += '&' + category + '=' + fixed;
            category = "default";
            return;
        }
    }
    category.clear();
}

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
            if (contains(name, m_fields.Site_Name))
                return;
        }
    }
    const QByteArray built = BuildEngineRecordLine(m_fields);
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

// One pass of the tag reader finds both where the pieces end and which of them qualify.
QList<QByteArrayView> SplitFormPieces(QByteArrayView page)
{
    QList<QByteArrayView> pieces;
    qsizetype start = 0;
    bool qualifies = false;
    const auto endPiece = [&](qsizetype end) {
        if (qualifies)
            pieces.append(page.sliced(start, end - start));
        start = end;
        qualifies = false;
    };
    HtmlTags::TagReader reader(page);
    HtmlTags::Tag tag;
    while (reader.next(tag)) {
        if (!tag.isEnd)
            qualifies = qualifies || namesUrlVariable(tag);
        else if (tag.begin > start && tag.name.size() >= 3 && TextCompare::equalIgnoringCase(tag.name.first(3), "for"))
            endPiece(tag.begin);
    }
    if (page.size() - start > 1)
        endPiece(page.size());
    return pieces;
}

FormActions actionsFor(QByteArrayView page, const Input &input)
{
    return FormActions(input.documentUrl.isEmpty() ? input.pageUrl : input.documentUrl, baseHref(page), input.aliases);
}

Outcome AnalyseFormPiece(QByteArrayView piece, const Input &input, TEngineRecord &fields)
{
    return PieceAnalysis(piece, input, fields).run();
}

} // namespace FormAnalyser
