/*
 * Converts between a text line and a record of a site name plus a fixed sequence of fields, and
 * arranges a record as numbered extractor rows. ParseEngineRecord() and BuildEngineRecordLine()
 * share one format: name, "=", then every field followed by "|". FieldInfo describes the fields in
 * EngineField order and supplies the row numbers and captions.
 */
#include "EngineRecord.h"

#include <cstring>

namespace {

// An entry's position is the EngineField value that finds it, so entries cannot be reordered
// alone. The row numbers 1 to 37 are each used once; row 0 is left to the site name.
constexpr std::array<EngineFieldInfo, EngineFieldCount> FieldInfo{{
    {"Site_Url", "Site_Url:", 1, "Site_Url"},
    {"cgi_url", "Action \"cgi url\":", 2, "Cgi_Url"},
    {"Title_Name", "Title Var:", 16, "Title"},
    {"Url_Name", "Url Var:", 15, "URL"},
    {"Email_Name", "Email Var:", 5, "Email"},
    {"Desc_Name", "Description Var:", 17, "Description"},
    {"Catagory_Name", "Category Var:", 18, "Catagory"},
    {"Cat_Type", "Catagory Type:", 19, "Cat_Type"},
    {"Your_Name", "First Name Var:", 3, "Name"},
    {"Hidden", "Hidden Values:", 21, "Hidden"},
    {"Last_name", "Last Name Var:", 4, "Last Name"},
    {"Company_Name", "Company Var:", 6, "Company"},
    {"Address1_name", "Address1 Var:", 7, "Address1"},
    {"Address2_Name", "Address2 Var:", 8, "Address2"},
    {"City_Name", "City Var:", 10, "City"},
    {"State_Name", "State Var:", 11, "State"},
    {"Zip_Name", "Zip Var:", 12, "Zip"},
    {"Phone_Name", "Phone Var:", 13, "Phone"},
    {"Fax_Name", "Fax Var:", 14, "Fax"},
    {"Method", "Method Type:", 20, "Method"},
    {"Key1_Name", "1", 22, "Keyword1"},
    {"Key2_Name", "2", 23, "Keyword2"},
    {"Key3_Name", "3", 24, "Keyword3"},
    {"Key4_Name", "4", 25, "Keyword4"},
    {"Key5_Name", "5", 26, "Keyword5"},
    {"Key6_Name", "6", 27, "Keyword6"},
    {"Key7_Name", "7", 28, "Keyword7"},
    {"Key8_Name", "8", 29, "Keyword8"},
    {"Key9_Name", "9", 30, "Keyword9"},
    {"Key10_Name", "10", 31, "Keyword10"},
    {"Key11_Name", "11", 32, "Keyword11"},
    {"Key12_Name", "12", 33, "Keyword12"},
    {"Key13_Name", "13", 34, "Keyword13"},
    {"Key14_Name", "14", 35, "Keyword14"},
    {"Key15_Name", "15", 36, "Keyword15"},
    {"Key16_Name", "16", 37, "Keyword16"},
    {"Country_Name", "Country Var:", 9, "Country"},
}};

} // namespace

// "A=x||y|" gives the name "A" and the fields "x", empty and "y". Text after the last "|" is
// dropped, fields the line does not reach stay empty, and a line without "=" gives an empty
// record.
TEngineRecord ParseEngineRecord(QByteArrayView line)
{
    TEngineRecord record;
    const qsizetype eq = line.indexOf('=');
    if (eq < 0)
        return record;
    record.Site_Name = line.first(eq).toByteArray();
    // A run parses a record for every request it sends: one pass over the bytes.
    const char *p = line.data() + eq + 1;
    const char *const end = line.data() + line.size();
    for (QByteArray &field : record.fields) {
        const auto *bar = static_cast<const char *>(std::memchr(p, '|', std::size_t(end - p)));
        if (!bar)
            break;
        if (bar != p)
            field = QByteArray(p, bar - p);
        p = bar + 1;
    }
    return record;
}

bool isEngineRecordLine(QByteArrayView line)
{
    // The name must not be empty and a "|" must follow the "=", so "=x|" and "a|b=c" both fail.
    const qsizetype eq = line.indexOf('=');
    return eq > 0 && line.indexOf('|', eq + 1) >= 0;
}

QByteArray BuildEngineRecordLine(const TEngineRecord &record)
{
    // One byte for the "=" and one "|" per field, so the line is built in a single allocation.
    // Nothing is escaped: a "=" in the name or a "|" in a field would shift the parts when the
    // line is parsed.
    qsizetype total = record.Site_Name.size() + 1 + EngineFieldCount;
    for (const QByteArray &field : record.fields)
        total += field.size();
    QByteArray line;
    line.reserve(total);
    line += record.Site_Name;
    line += '=';
    for (const QByteArray &field : record.fields) {
        line += field;
        line += '|';
    }
    return line;
}

const EngineFieldInfo &engineFieldInfo(EngineField field)
{
    return FieldInfo[std::size_t(field)];
}

const char *extractorRowCaption(int row)
{
    if (row == 0)
        return "Site_Name";
    // The table is in field order, not row order, so the row has to be searched for: 22 finds
    // "Keyword1".
    for (const EngineFieldInfo &info : FieldInfo) {
        if (info.extractorRow == row)
            return info.extractorCaption;
    }
    return "";
}

std::array<QByteArray, ExtractorRowCount> extractorRows(const TEngineRecord &record)
{
    std::array<QByteArray, ExtractorRowCount> rows;
    rows[0] = record.Site_Name;
    // Each field moves from its record position to its row; the last table entry, Country, lands
    // in row 9.
    for (int f = 0; f < EngineFieldCount; ++f)
        rows[std::size_t(engineFieldInfo(EngineField(f)).extractorRow)] = record.fields[std::size_t(f)];
    return rows;
}
