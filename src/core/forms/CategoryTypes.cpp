#include "CategoryTypes.h"

#include "core/data/ByteSearch.h"

#include <array>

namespace CategoryTypes {

namespace {

// Category names that a type's option list must all offer.
constexpr std::array<std::string_view, 30> Type3{
    "Automotive",    "Business",      "Communications", "Community",      "Computers",     "Consumer",
    "Education",     "Employment",    "Entertainment",  "Finance",        "Government",    "Health",
    "Internet",      "Manufacturing", "Media",          "Medical",        "Miscellaneous", "News",
    "Opportunities", "Personal",      "Politics",       "Publishing",     "Recreation",    "Reference",
    "Religion",      "Sci-Tech",      "Services",       "Transportation", "Travel",        "Web_Stuff"};
constexpr std::array<std::string_view, 10> Type2{"Business",   "Computers",    "Education", "Entertainment",
                                                 "Government", "Personal",     "Health",    "Recreation",
                                                 "Web Stuff",  "Miscellaneous"};
constexpr std::array<std::string_view, 7> Type1{"Business",   "Computers", "Education",    "Entertainment",
                                                "Government", "Personal",  "Miscellaneous"};

template<std::size_t N> bool offersAll(QByteArrayView joined, const std::array<std::string_view, N> &names)
{
    for (std::string_view name : names) {
        if (findBytes(joined, QByteArrayView(name.data(), qsizetype(name.size()))) < 0)
            return false;
    }
    return true;
}

} // namespace

int typeOf(QByteArrayView joinedOptions)
{
    if (offersAll(joinedOptions, Type3))
        return 3;
    if (offersAll(joinedOptions, Type2))
        return 2;
    if (offersAll(joinedOptions, Type1))
        return 1;
    return 0;
}

std::span<const std::string_view> namesOf(int type)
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

} // namespace CategoryTypes
