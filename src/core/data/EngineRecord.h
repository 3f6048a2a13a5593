#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <array>

// The 37 fields of an engine record, in the order in which they follow the name on a
// record line. Names are those of the record editor's controls.
enum class EngineField : int {
    Site_Url,
    cgi_url,
    Title_Name,
    Url_Name,
    Email_Name,
    Desc_Name,
    Catagory_Name,
    Cat_Type,
    Your_Name,
    Hidden,
    Last_name,
    Company_Name,
    Address1_name,
    Address2_Name,
    City_Name,
    State_Name,
    Zip_Name,
    Phone_Name,
    Fax_Name,
    Method,
    Key1_Name,
    Key16_Name = Key1_Name + 15,
    Country_Name,
};

inline constexpr int EngineFieldCount = 37;
static_assert(int(EngineField::Country_Name) + 1 == EngineFieldCount);

inline constexpr EngineField keywordField(int n) // n = 1 .. 16
{
    return EngineField(int(EngineField::Key1_Name) + n - 1);
}

// One submission target: an engine name and, for each field, a variable name of the
// target's form (or the action URL, method, hidden values and category type). An
// absent value is empty.
struct TEngineRecord
{
    QByteArray Site_Name;
    std::array<QByteArray, EngineFieldCount> fields;

    QByteArray &operator[](EngineField f) { return fields[std::size_t(f)]; }
    const QByteArray &operator[](EngineField f) const { return fields[std::size_t(f)]; }

    // The method is POST only when the field is exactly "POST"; anything else is GET.
    bool isPost() const { return (*this)[EngineField::Method] == "POST"; }

    bool operator==(const TEngineRecord &) const = default;
};

// Splits a record line: the name is the text before the first "="; the fields follow,
// each ended by "|". Fields after the last "|" are empty (text after it is ignored).
// A line without "=" has an empty name and empty fields.
TEngineRecord ParseEngineRecord(QByteArrayView line);

// Whether a line has the shape of a record: a name, "=", and at least one field ended
// by "|" (a record with fewer fields than 37 is one).
bool isEngineRecordLine(QByteArrayView line);

// The name, "=", and every field followed by "|".
QByteArray BuildEngineRecordLine(const TEngineRecord &record);

// How a field is presented: the editor control's name and caption, and the row of the
// "Auto Extractor" list (row 0 is the engine name) with its caption.
struct EngineFieldInfo
{
    const char *control;
    const char *caption;
    int extractorRow;
    const char *extractorCaption;
};

inline constexpr int ExtractorRowCount = 38;
inline constexpr int ExtractorMethodRow = 20;

const EngineFieldInfo &engineFieldInfo(EngineField field);

// The record's name and fields as the rows of the Auto Extractor and "Form Variables"
// lists show them, values as stored.
std::array<QByteArray, ExtractorRowCount> extractorRows(const TEngineRecord &record);
const char *extractorRowCaption(int row);
