#pragma once

#include "core/data/EngineRecord.h"

#include <QByteArray>
#include <QList>
#include <QObject>

#include <array>

class CategoryFile;
class EngineDatabase;

// The record editor of the engine database page: the record its fields hold, the
// "Catagory List" of the shown category type, the items of the category-type choice
// and the values of the "Auto Extractor" list. The page shows this state and sends the
// user's typing back through the setters.
class EngineEditor : public QObject
{
    Q_OBJECT
public:
    EngineEditor(EngineDatabase &database, const CategoryFile &categories, QObject *parent = nullptr);

    // The fields; the method is always "POST" or "GET", as the Post/Get choice shows it.
    const TEngineRecord &record() const { return m_record; }
    bool isPost() const { return m_record.isPost(); }
    void setSiteName(const QByteArray &name);
    void setField(EngineField field, const QByteArray &value);
    void setPost(bool post);
    // The fields receive the whole record (an analysis result).
    void setRecord(const TEngineRecord &record);

    const QList<QByteArray> &catList() const { return m_catList; }
    const QList<QByteArray> &catTypes() const { return m_catTypes; }
    const std::array<QByteArray, ExtractorRowCount> &extractorValues() const { return m_extractor; }

    // Empties every field and selects Post.
    void ClearEngineEditor();
    // Puts the record of `name` into the fields (Site_Name receives the name itself).
    void ShowEngineRecord(const QByteArray &name);
    // Selects entry `index` of KeyList and shows its engine: the record in the fields, the
    // "Catagory List" of its type and the "Auto Extractor" list, so that all of the page
    // shows the engine highlighted.
    void showEngine(int index);
    // When KeyList has entries: selects the first and shows its record; the lists keep
    // what they showed.
    void showFirstEngine();
    // The user selected entry `index` of KeyList (-1: the user took the selection away).
    void KeyListClick(int index);
    // The user chose a category type.
    void Cat_TypeClick(const QByteArray &type);

    // "Catagory List" receives the categories of the category type in the fields.
    void refillCatList();
    // The category-type choice receives the types listed in the category file.
    void refillCatTypes();
    // The "Auto Extractor" list receives the fields. Its "Method" row shows the method
    // always, or only when the fields hold an action (after an analysis).
    enum class MethodRow {
        Always,
        WhenActionKnown
    };
    void refreshExtractorRows(MethodRow methodRow = MethodRow::Always);
    // Empties every row of the "Auto Extractor" list but "Method".
    void clearExtractorRows();

Q_SIGNALS:
    void recordChanged();
    void catListChanged();
    void catTypesChanged();
    void extractorChanged();

private:
    EngineDatabase &m_database;
    const CategoryFile &m_categories;
    TEngineRecord m_record;
    QList<QByteArray> m_catList;
    QList<QByteArray> m_catTypes;
    std::array<QByteArray, ExtractorRowCount> m_extractor;
};
