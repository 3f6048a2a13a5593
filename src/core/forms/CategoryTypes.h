#pragma once

#include <QByteArrayView>

#include <span>
#include <string_view>

// The kinds of category list a submission form offers. A form whose option list holds
// every name of a type is of that type; the category file says how a session's category
// is translated for each. The form analyser recognises them, the demo world writes them.
namespace CategoryTypes {

// Whether the joined option texts hold every name of category type 3, 2 or 1 (tested in
// that order); 0 when none fits.
int typeOf(QByteArrayView joinedOptions);
// The names that an option list of category type 1, 2 or 3 offers; none for another type.
std::span<const std::string_view> namesOf(int type);

} // namespace CategoryTypes
