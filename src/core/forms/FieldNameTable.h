#pragma once

#include <array>

// Which engine-record field a form variable carries, by the variable's name: a form
// variable named (for INPUT elements: beginning with) Names[i] fills the field
// Fields[i]. Names are upper case. The order matters to the form analyser.
namespace FieldNameTable {

inline constexpr int Size = 32;

inline constexpr std::array<const char *, Size> Names{
    "URL",       "NEWURL",      "Q",     "QUERY",        "PAGE",    "LINKADDR",  "EMAIL",       "CONTACT_EMAIL",
    "FROM",      "REPLY_EMAIL", "NAME",  "CONTACT_NAME", "CONTACT", "REALNAME",  "USRNAME",     "SECTION",
    "SELECTION", "CATAGORY",    "TITLE", "SITENAME",     "URLNAME", "SITETITLE", "DESCRIPTION", "TEL",
    "PHONE",     "FAX",         "CITY",  "KEYWORDS",     "ZIP",     "STATE",     "COUNTRY",     "ADDRESS",
};

inline constexpr std::array<const char *, Size> Fields{
    "url",         "url",   "url",   "url",  "url",      "url",      "email",    "email", "email",   "email",   "name",
    "name",        "name",  "name",  "name", "catagory", "catagory", "catagory", "title", "title",   "title",   "title",
    "description", "phone", "phone", "fax",  "city",     "keywords", "zip",      "state", "country", "address",
};

} // namespace FieldNameTable
