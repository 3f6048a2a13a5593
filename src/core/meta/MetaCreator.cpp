/*
 * Holds the state behind a meta tag editor: the current tag set, the list of stored sets, and a
 * document whose head can be replaced by the generated block. A set comes from the store, from a
 * session file or from setSet(), and BuildMetaBlock() turns it into m_block. Depending on m_source
 * the block then stays as it is, goes straight into the loaded document, or waits for a download
 * that downloadDone() finishes. Changes are announced by signals, and m_selected is a row of
 * m_list or -1 for none.
 */
#include "MetaCreator.h"

#include "core/data/DataPaths.h"
#include "core/data/Dialogs.h"
#include "core/data/IniFile.h"
#include "core/data/TextCodec.h"
#include "core/data/TextLines.h"

#include <QFileInfo>

namespace {

const QString WindowTitle = QStringLiteral("Meta_Creator");

// A document larger than any page is ended there; what arrived is the document.
constexpr qint64 MaxDocumentBytes = 4 * 1024 * 1024;

} // namespace

MetaCreator::MetaCreator(const ProgramDir &dir, Dialogs &dialogs, QObject *parent)
    : QObject(parent),
      m_dialogs(dialogs),
      m_dir(dir),
      m_store(dir)
{
    m_set[MetaField::Url] = "http://";
    // downloadDone() takes the whole body from the client at the end, so the client has to keep
    // it.
    m_client.setKeepDocument(true);
    m_client.setAcceptCompressed(true);
    connect(&m_client, &THttpCli::headerEnd, this, [this] { setStatus(QStringLiteral("Connected")); });
    connect(&m_client, &THttpCli::documentData, this, [this] {
        const QString received = QString::number(m_client.RcvdCount());
        setStatus(QStringLiteral("Downloading: ") + received + QStringLiteral(" bytes"));
        setInfo(QStringLiteral("Status: Recevied ") + received + QStringLiteral(" bytes"));
        // The count is tested after the bytes have arrived, so it can pass the limit of 4194304 by
        // part of the last piece.
        if (m_client.RcvdCount() > MaxDocumentBytes)
            m_client.Abort();
    });
    connect(&m_client, &THttpCli::requestDone, this, &MetaCreator::downloadDone);
}

void MetaCreator::setSet(const TMetaTagSet &set)
{
    m_set = set;
    Q_EMIT setChanged();
}

void MetaCreator::Open()
{
    m_list.assign(m_store.LoadTagList());
    // A row of the earlier list may name another entry in the new one or lie past its end.
    setSelected(-1);
}

void MetaCreator::setSelected(int row)
{
    m_selected = row;
    Q_EMIT selectedChanged(row);
}

void MetaCreator::SesListClick(int row)
{
    // A click that hits no entry changes neither the selection nor the current set.
    if (row < 0 || row >= m_list.size())
        return;
    setSelected(row);
    showStored(row);
}

void MetaCreator::showStored(int row)
{
    // The whole current set is replaced, including edits that were not saved.
    setSet(m_store.ReadTagSet(m_list.at(row)));
}

void MetaCreator::SiteAddClick()
{
    const QByteArray &name = m_set.name;
    // The three refusals return with nothing changed. Exists, once confirmed, and Added go on to
    // the write below, but only Added puts a name into the list, since an existing one is already
    // there.
    switch (m_store.checkSave(name, m_list.size())) {
    case NamedFileStore::SaveOutcome::ReservedName:
        m_dialogs.warn(QStringLiteral("Invalid Tag Name"),
                       QStringLiteral("Sorry that name is being used by this program"));
        return;
    case NamedFileStore::SaveOutcome::NoName:
        m_dialogs.warn(QStringLiteral("No Tag Name"), QStringLiteral("You have no Tag to save."));
        return;
    case NamedFileStore::SaveOutcome::ForbiddenChar:
        // The name becomes a file name in "data/meta": nothing may lead out of it.
        m_dialogs.warn(QStringLiteral("Char not allowd"), QStringLiteral("Sorry you can not use that char!"));
        return;
    case NamedFileStore::SaveOutcome::Exists:
        if (!m_dialogs.question(QStringLiteral("Modify Session Tag Name"),
                                QStringLiteral("Tag name already exists.\nDo you wish to modify it  ?")))
            return;
        break;
    case NamedFileStore::SaveOutcome::Added:
        m_list.add(name);
        break;
    }
    showingErrors(m_dialogs, [&] {
        // The set's file goes first: if writing it throws, the stored list is not rewritten and
        // gains no name without a file.
        m_store.WriteTagSet(m_set);
        m_store.SaveTagList(m_list.entries());
    });
}

void MetaCreator::ClearTagSet()
{
    TMetaTagSet cleared;
    // The name survives, so the emptied set can be filled again and saved under the same entry.
    cleared.name = m_set.name;
    setSet(cleared);
}

void MetaCreator::SiteDelClick()
{
    if (m_selected < 0 || m_selected >= m_list.size()) {
        m_dialogs.warn(QStringLiteral("No Item"), QStringLiteral("You have not selected an item to Delete"));
        return;
    }
    const int removed = m_selected;
    // The name has to be read before removeAt(), after which the same row holds the following
    // entry.
    m_store.DeleteTagFile(m_list.at(removed));
    m_list.removeAt(removed);
    // The selection stays on the same row, where the next entry has moved up, or goes to the new
    // last one. Deleting row 2 of three entries gives min(2, 1) = 1, and deleting the only entry
    // gives -1.
    const int next = m_list.isEmpty() ? -1 : std::min(removed, int(m_list.size()) - 1);
    setSelected(next);
    if (!showingErrors(m_dialogs, [&] { m_store.SaveTagList(m_list.entries()); }))
        return;
    // When no row is left, this cleared set is what remains, still under the deleted entry's name.
    ClearTagSet();
    if (next >= 0)
        showStored(next);
}

void MetaCreator::ImportSession()
{
    FileDialogRequest request;
    request.filterName = QStringLiteral("Database files ");
    request.patterns = {QStringLiteral("*.VRX")};
    request.folder = m_dir.path(DataPaths::SessionFolder);
    const QString path = m_dialogs.openFile(request);
    if (path.isEmpty())
        return;
    // The file name up to its first dot is also the section read below: "shop.old.VRX" looks for
    // the section "shop".
    const QByteArray name = typedBytes(QFileInfo(path).fileName().section(u'.', 0, 0));
    const IniDocument doc = TIniFile(path).snapshot();
    // A key the session does not have reads as empty and is no error.
    const auto value = [&](const char *key) { return doc.value(name, key).value_or(QByteArray()); };
    // Starting from a fresh set keeps fields that a session does not supply from carrying over
    // from the current one.
    TMetaTagSet set;
    set.name = name;
    set[MetaField::Url] = value("url");
    set[MetaField::Title] = value("title");
    set[MetaField::Description] = value("description");
    set[MetaField::Owner] = value("email");
    set[MetaField::Author] = value("name") + ' ' + value("last");
    set[MetaField::Copyright] = value("company");
    // A session rarely fills all sixteen keywords: the empty ones would be empty items of
    // the page's keyword list.
    QList<QByteArray> keywords;
    for (int k = 1; k <= 16; ++k) {
        const QByteArray keyword = value(("key" + QByteArray::number(k)).constData());
        if (!keyword.trimmed().isEmpty())
            keywords << keyword;
    }
    // All keywords go into the first field as one list: "tea", a blank and "cups" become "tea,
    // cups".
    set[MetaField::Key1] = keywords.join(", ");
    setSet(set);
}

// --- The third step ----------------------------------------------------------------------

void MetaCreator::setInjectDocument(bool on)
{
    m_inject = on;
    // Switching either way drops the chosen source, so BuildMetaBlock() only builds until a source
    // is chosen again.
    m_source = Source::None;
    Q_EMIT sourceChanged();
}

void MetaCreator::setSource(Source source)
{
    // Without injection the source stays None, which keeps BuildMetaBlock() from fetching or
    // changing a document.
    if (!m_inject)
        return;
    m_source = source;
    Q_EMIT sourceChanged();
}

FileDialogRequest MetaCreator::documentDialog() const
{
    FileDialogRequest request;
    request.filterName = QStringLiteral("HTML (html,htm)");
    request.patterns = {QStringLiteral("*.htm*")};
    request.moreFilters = {{QStringLiteral("(shtml,shtm)"), {QStringLiteral("*.shtm*")}},
                           {QStringLiteral("All files (*.*)"), {QStringLiteral("*.*")}}};
    request.folder = m_dir.path(DataPaths::HtmlFolder);
    request.defaultSuffix = QStringLiteral("htm");
    return request;
}

void MetaCreator::FileDocClick()
{
    const QString path = m_dialogs.openFile(documentDialog());
    if (path.isEmpty())
        return;
    showingErrors(m_dialogs, [&] {
        // If reading throws, the document shown stays and no change is announced.
        m_document = readTextDocument(path);
        Q_EMIT documentChanged();
    });
}

void MetaCreator::BuildMetaBlock()
{
    // The running download goes into the document with the block it was started for.
    if (m_source == Source::Online && refusedWhileDownloading())
        return;
    // The leading :: picks the free function; without it the name would mean this method.
    m_block = ::BuildMetaBlock(m_set, m_choice);
    Q_EMIT blockChanged();
    Q_EMIT viewerWanted();
    // A fetch only starts here, and downloadDone() injects the block when it ends. A file is
    // already loaded, so its head is replaced at once.
    if (m_source == Source::Online)
        FetchOnlineDocument();
    else if (m_source == Source::File)
        InjectMetaBlock();
}

bool MetaCreator::refusedWhileDownloading()
{
    if (!m_downloading)
        return false;
    // One download at a time: the running one goes on and ends as it would.
    m_dialogs.information(WindowTitle, QStringLiteral("A document is being downloaded. "
                                                      "Press Abort to end it before you start another."));
    return true;
}

void MetaCreator::FetchOnlineDocument()
{
    // BuildMetaBlock() has made this check already; here it covers a fetch that is started
    // directly.
    if (refusedWhileDownloading())
        return;
    setStatus(QStringLiteral("Connecting...."));
    // The flag is set before the request starts, because downloadDone() clears it: set afterwards,
    // it could stay on if the request ended at once.
    setDownloading(true);
    setInfo(QStringLiteral("Status: Recevied 0 bytes"));
    m_client.setURL(m_set[MetaField::Url]);
    m_client.GetASync();
}

void MetaCreator::downloadDone()
{
    // A document that never came is no document without a head: the user is told what
    // failed, and the document shown stays as it was.
    if (m_client.failedBeforeAnyData()) {
        setStatus(QStringLiteral("Failed"));
        // The download is over before the message opens, so the state is already right while the
        // user reads it.
        setDownloading(false);
        m_dialogs.warn(WindowTitle, m_client.cannotFetchText());
        return;
    }
    // A transfer that broke off after some data comes this way too, and what arrived becomes the
    // document.
    setStatus(QStringLiteral("Done"));
    setInfo(QStringLiteral("Status: Recevied ") + QString::number(m_client.RcvdCount()) + QStringLiteral(" bytes"));
    m_document = splitLines(m_client.document(), NulByte::IsText);
    Q_EMIT documentChanged();
    setDownloading(false);
    InjectMetaBlock();
}

void MetaCreator::AbortClick()
{
    // The flag is left alone here; downloadDone() clears it when the client reports the end of the
    // request.
    if (m_downloading)
        m_client.Abort();
}

void MetaCreator::InjectMetaBlock()
{
    if (m_block.isEmpty()) {
        m_dialogs.information(WindowTitle, QStringLiteral("You need to make some meta tags First."));
        return;
    }
    const std::optional<QList<QByteArray>> injected = ::InjectMetaBlock(m_document, m_block, m_choice.language);
    if (!injected) {
        m_dialogs.information(WindowTitle,
                              QStringLiteral("You must have a missing or incorrect <head> or </head> Tag."));
        return;
    }
    // The result takes the document's place, so injecting again replaces the head just put in and
    // adds no second one.
    m_document = *injected;
    Q_EMIT documentChanged();
}

void MetaCreator::SaveAsClick()
{
    const QString path = m_dialogs.saveFile(documentDialog());
    if (path.isEmpty())
        return;
    // The status names the file only after a write that succeeded.
    if (showingErrors(m_dialogs, [&] { writeTextLines(m_document, path); }))
        setStatus(QStringLiteral("Saved %1").arg(path));
}

void MetaCreator::setStatus(const QString &status)
{
    // The value is stored before the signal, so a slot that reads it back gets the new one;
    // setInfo() and setDownloading() keep the same order.
    m_status = status;
    Q_EMIT statusChanged(status);
}

void MetaCreator::setInfo(const QString &info)
{
    m_info = info;
    Q_EMIT infoChanged(info);
}

void MetaCreator::setDownloading(bool downloading)
{
    m_downloading = downloading;
    Q_EMIT downloadingChanged(downloading);
}
