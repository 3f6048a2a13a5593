/*
 * Holds one engine record as the contents of the fields and reports replacements by signal.
 * ShowEngineRecord looks a name up in the database and swaps the record whole; showEngine then
 * derives the category list and the extractor rows from it, so the record has to be in place
 * before those two are refreshed. setSiteName, setField and setPost store without a signal.
 */
#include "EngineEditor.h"

#include "EngineDatabase.h"
#include "core/data/CategoryFile.h"

namespace {
const QByteArray Post = QByteArrayLiteral("POST");
const QByteArray Get = QByteArrayLiteral("GET");
} // namespace

EngineEditor::EngineEditor(EngineDatabase &database, const CategoryFile &categories, QObject *parent)
    : QObject(parent),
      m_database(database),
      m_categories(categories)
{
    m_record[EngineField::Method] = Post;
}

void EngineEditor::setSiteName(const QByteArray &name)
{
    m_record.Site_Name = name;
}

void EngineEditor::setField(EngineField field, const QByteArray &value)
{
    // Goes through setPost so that the record holds POST or GET and nothing else: "post" in lower
    // case or an empty value differs from Post and is stored as GET.
    if (field == EngineField::Method) {
        setPost(value == Post);
        return;
    }
    m_record[field] = value;
}

void EngineEditor::setPost(bool post)
{
    m_record[EngineField::Method] = post ? Post : Get;
}

void EngineEditor::ClearEngineEditor()
{
    m_record = TEngineRecord();
    m_record[EngineField::Method] = Post;
    Q_EMIT recordChanged();
}

void EngineEditor::ShowEngineRecord(const QByteArray &name)
{
    TEngineRecord shown = m_database.FindEngineRecord(name);
    // Set after the lookup, which ignores case: the fields keep the spelling of the list, and a
    // name without a record is still shown.
    shown.Site_Name = name;
    shown[EngineField::Method] = shown.isPost() ? Post : Get;
    m_record = std::move(shown);
    Q_EMIT recordChanged();
}

void EngineEditor::showFirstEngine()
{
    if (m_database.KeyList().isEmpty())
        return;
    m_database.setKeyListIndex(0);
    ShowEngineRecord(m_database.KeyList().at(0));
}

void EngineEditor::KeyListClick(int index)
{
    if (index < 0 || index >= m_database.KeyList().size()) {
        // An index outside the list takes the selection away but leaves the record in the fields.
        m_database.setKeyListIndex(-1);
        return;
    }
    showEngine(index);
}

void EngineEditor::showEngine(int index)
{
    m_database.setKeyListIndex(index);
    ShowEngineRecord(m_database.KeyList().at(index));
    refillCatList();
    refreshExtractorRows();
}

void EngineEditor::Cat_TypeClick(const QByteArray &type)
{
    m_record[EngineField::Cat_Type] = type;
    refillCatList();
}

void EngineEditor::refillCatList()
{
    m_catList = m_categories.categories(m_record[EngineField::Cat_Type]);
    Q_EMIT catListChanged();
}

void EngineEditor::refillCatTypes()
{
    m_catTypes = m_categories.categoryTypes();
    Q_EMIT catTypesChanged();
}

void EngineEditor::setRecord(const TEngineRecord &record)
{
    m_record = record;
    m_record[EngineField::Method] = record.isPost() ? Post : Get;
    Q_EMIT recordChanged();
}

void EngineEditor::refreshExtractorRows(MethodRow methodRow)
{
    // Taken before extractorRows overwrites the row: with WhenActionKnown and an empty cgi_url the
    // earlier method is put back.
    const QByteArray shownMethod = m_extractor[ExtractorMethodRow];
    m_extractor = extractorRows(m_record);
    m_extractor[ExtractorMethodRow] = methodRow == MethodRow::Always || !m_record[EngineField::cgi_url].isEmpty()
                                          ? (isPost() ? Post : Get)
                                          : shownMethod;
    Q_EMIT extractorChanged();
}

void EngineEditor::clearExtractorRows()
{
    for (std::size_t row = 0; row < m_extractor.size(); ++row) {
        if (row != std::size_t(ExtractorMethodRow))
            m_extractor[row].clear();
    }
    Q_EMIT extractorChanged();
}
