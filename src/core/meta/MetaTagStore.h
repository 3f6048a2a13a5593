#pragma once

#include "MetaTagSet.h"
#include "core/data/NamedFileStore.h"
#include "core/data/ProgramDir.h"

// The stored META tag sets below "data/meta/": the list file "meta.vrx" with the ordered
// names, and one file "<name>.tag" per set whose only section is the name. Kept as the
// sessions are: the same list file, the same reserved names and name checks.
class TMetaTagStore : public NamedFileStore
{
public:
    explicit TMetaTagStore(const ProgramDir &dir);

    QList<QByteArray> LoadTagList() const { return LoadList(); }
    // Throws UserError "Unable to write to <list file>" when the list file cannot be replaced.
    void SaveTagList(const QList<QByteArray> &list) { SaveList(list); }
    std::optional<qsizetype> FindStoredTag(const QByteArray &name, qsizetype count) const
    {
        return FindStored(name, count);
    }
    // The values in file order, then "comment0" ... and "comcount" (lines - 1). Keys of an
    // earlier, longer set stay in the file; "comcount" bounds the reading. Throws UserError
    // "Unable to write to <path>" when the tag file cannot be replaced, or when the name is
    // one no file name can hold.
    void WriteTagSet(const TMetaTagSet &set);
    // A missing file or key gives empty values; "comcount" c of 0 or more gives the lines
    // "comment0" to "comment<c>", a missing "comcount" one line, any other none.
    TMetaTagSet ReadTagSet(const QByteArray &name) const;
    void DeleteTagFile(const QByteArray &name) { deleteFile(name); }
};
