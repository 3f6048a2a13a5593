#pragma once

#include "MetaBlock.h"
#include "MetaTagStore.h"
#include "core/data/TextListModel.h"
#include "core/net/THttpCli.h"

#include <QObject>
#include <QString>

class Dialogs;
struct FileDialogRequest;

// The META tag creator without its widgets: the tag set on screen, the "Saved Tags" list
// and the store's commands; the tag choice and the document source of the third step;
// the block and the document the viewer shows, the download of an online document, the
// head replacement and saving the document.
class MetaCreator : public QObject
{
    Q_OBJECT
public:
    MetaCreator(const ProgramDir &dir, Dialogs &dialogs, QObject *parent = nullptr);

    // The values on screen. Typing replaces them.
    const TMetaTagSet &set() const { return m_set; }
    void setSet(const TMetaTagSet &set);

    // "Saved Tags" and its selected entry.
    TextListModel &SesList() { return m_list; }
    int selected() const { return m_selected; }
    TMetaTagStore &store() { return m_store; }

    // Opening the window: the list is read again, the values stay.
    void Open();
    void SesListClick(int row);
    void SiteAddClick(); // "Add/Edit"
    void ClearTagSet(); // "Clear"
    void SiteDelClick(); // "Delete"
    void ImportSession(); // "Import  Session"

    // The third step.
    TMetaTagChoice &choice() { return m_choice; }
    enum class Source {
        None,
        Online,
        File
    };
    bool injectDocument() const { return m_inject; }
    Source source() const { return m_source; }
    void setInjectDocument(bool on); // "Inject Document Yes/No"
    void setSource(Source source); // "Document Online        Url:" / "Load Document From File"
    void FileDocClick(); // "Select an html document to inject"
    void BuildMetaBlock(); // "Build Meta Tags"

    // The viewer: the block and the document, which the user may edit.
    const QList<QByteArray> &block() const { return m_block; }
    void setBlock(const QList<QByteArray> &lines) { m_block = lines; }
    const QList<QByteArray> &document() const { return m_document; }
    void setDocument(const QList<QByteArray> &lines) { m_document = lines; }
    void InjectMetaBlock();
    void FetchOnlineDocument();
    void AbortClick();
    void SaveAsClick();

    bool isDownloading() const { return m_downloading; }
    const QString &status() const { return m_status; }
    const QString &infoLine() const { return m_info; }
    THttpCli &Httpget() { return m_client; }

    // The file dialogs of the document: HTML files in "data/html".
    FileDialogRequest documentDialog() const;

Q_SIGNALS:
    void setChanged();
    void selectedChanged(int row);
    void sourceChanged();
    void blockChanged();
    void documentChanged();
    void downloadingChanged(bool downloading);
    void statusChanged(const QString &status);
    void infoChanged(const QString &info);
    // The block was built: the viewer comes to the front.
    void viewerWanted();

private:
    void showStored(int row);
    void setSelected(int row);
    void setStatus(const QString &status);
    void setInfo(const QString &info);
    void setDownloading(bool downloading);
    void downloadDone();
    bool refusedWhileDownloading();

    Dialogs &m_dialogs;
    const ProgramDir m_dir;
    TMetaTagStore m_store;
    TMetaTagSet m_set;
    TextListModel m_list{TextListModel::Order::AsAdded};
    int m_selected = -1;
    TMetaTagChoice m_choice;
    bool m_inject = false;
    Source m_source = Source::None;
    QList<QByteArray> m_block;
    QList<QByteArray> m_document;
    THttpCli m_client;
    bool m_downloading = false;
    QString m_status;
    QString m_info = QStringLiteral("InfoLabel");
};
