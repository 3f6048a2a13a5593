#pragma once

#include "core/data/Dialogs.h"
#include "core/data/SessionStore.h"

#include <QObject>

class TextListModel;

// The session editor of the page "Step1 Site Info": the session in the form (its name
// and 32 values), the "Saved Sessions" list with its selection, and the commands that
// show, save, clear and delete sessions. The page shows this state and sends the user's
// typing and clicks here; the spider saves its pages through the same commands.
class SessionEditor : public QObject
{
    Q_OBJECT
public:
    // `sessionList` is the working list ("Saved Sessions"); `mirror` is the copy of it on
    // the run selection page, rebuilt after every change.
    SessionEditor(TSessionStore &store, TextListModel &sessionList, TextListModel &mirror, Dialogs &dialogs,
                  QObject *parent = nullptr);

    const TSessionRecord &form() const { return m_form; }
    // A changed name is checked at once for characters a session name cannot hold.
    void setSessionName(const QByteArray &name);
    void setField(SessionField field, const QByteArray &value);

    // The selected entry of "Saved Sessions", or -1. Selecting does not show the session.
    int selectedIndex() const { return m_selected; }
    void setSelectedIndex(int index);

    // A click on entry `index` of "Saved Sessions": selects it and shows its session;
    // -1 for a click that left no entry selected.
    void SesListClick(int index);

    // Add/Edit: saves the form under its name, asking before a stored session is
    // overwritten. Returns what saving under the name meant.
    TSessionStore::SaveOutcome SiteAddClick();

    enum class ClearMode {
        Full, // every value; the name and the selection stay
        Page, // the spider's clearing before each page: the contact details and the category stay
    };
    void clearForm(ClearMode mode);
    void SiteClearClick() { clearForm(ClearMode::Full); }

    // The name of the session the last Add/Edit added to the list and wrote; empty when
    // its write failed.
    const QByteArray &lastAdded() const { return m_lastAdded; }

    // Selects the saved session `name` and, when the form holds another, shows it (without
    // bringing a tab to the front), so that the list highlights what the form holds.
    void showSaved(const QByteArray &name);

    // Delete: removes the selected session and shows the one that takes its place.
    void SiteDelClick();

    // Saves grouped for durability while a long series of saves runs (the spider's
    // pages): see NamedFileStore::openGroup. The working list shows every save at once.
    // Whatever the editor asks or tells the user waits until the group is on the disk;
    // a commit that fails is shown in the standard error box.
    // The user's own saves and deletions are committed at once, and so is a group that a
    // failed close left open.
    void openSaveGroup();
    void commitSaveGroup();
    void closeSaveGroup();

Q_SIGNALS:
    void formChanged();
    void selectedIndexChanged(int index);
    // Showing a session brings the "Step1/2  Site Description" tab to the front.
    void siteDescriptionWanted();

private:
    // The user's dialogs, reached only after the open save group was committed.
    class CommittingDialogs final : public Dialogs
    {
    public:
        explicit CommittingDialogs(SessionEditor &editor) : m_editor(editor) { }
        void warn(const QString &title, const QString &text) override;
        bool question(const QString &title, const QString &text) override;
        void information(const QString &title, const QString &text) override;
        void error(const QString &text) override;
        QString openFile(const FileDialogRequest &request) override;
        QString saveFile(const FileDialogRequest &request) override;

    private:
        Dialogs &user();
        SessionEditor &m_editor;
    };

    void showSession(int index);
    // showSession without bringing a tab to the front.
    void readSession(int index);
    void refreshMirror();
    // The mirror after one name was appended to the working list.
    void refreshMirrorAppended();
    // Writes the form's session file and the list file; false after showing the error.
    bool writeSessionAndList(TSessionStore::ListChange change = TSessionStore::ListChange::Any);

    TSessionStore &m_store;
    TextListModel &m_list;
    TextListModel &m_mirror;
    Dialogs &m_userDialogs;
    CommittingDialogs m_dialogs{*this};
    TSessionRecord m_form;
    int m_selected = -1;
    QByteArray m_lastAdded;
    bool m_grouping = false; // a long series of saves runs
};
