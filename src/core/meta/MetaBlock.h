#pragma once

#include "MetaTagSet.h"

#include <QByteArray>
#include <QList>

#include <optional>

// Which tags go into the block besides the title and the comments, which always do.
struct TMetaTagChoice
{
    bool description = false;
    bool keywords = false;
    bool author = false;
    bool creator = false;
    bool robots = false;
    bool copyright = false;
    bool publisher = false;
    bool distribution = false;
    bool rating = false;
    bool charset = false;
    bool owner = false;
    bool language = false;
    bool expires = false;
    bool revisit = false;

    // The flags named in a comma-separated list of the check box captions' words
    // ("description,keywords,owner,..."); nothing for an unknown name.
    static std::optional<TMetaTagChoice> fromNames(const QByteArray &list);
};

// The head lines of the tag set: the HTML start tag with its language (when chosen), HEAD,
// TITLE, the chosen META lines, the owner link, /HEAD, then one comment per comment line.
// Values are put in as they stand.
QList<QByteArray> BuildMetaBlock(const TMetaTagSet &set, const TMetaTagChoice &choice);

// The document with its head replaced by the block: the span from the first "<HTML" to
// the first "</HEAD>" after it (any case, across lines) gives way to the block's lines,
// each followed by a line break, with a line "<HTML>" first when the block brings no
// language. Text before the span's start and after its end stays on its line. Nothing
// when the document has no such span.
std::optional<QList<QByteArray>> InjectMetaBlock(const QList<QByteArray> &document, const QList<QByteArray> &block,
                                                 bool languageInBlock);
