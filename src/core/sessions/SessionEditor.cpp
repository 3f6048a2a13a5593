#include "SessionEditor.h"

#include "core/data/Dialogs.h"
#include "core/data/TextListModel.h"

namespace {
const QString CharNotAllowedTitle = QStringLiteral("Char not allowd");
const QString CharNotAllowedText = QStringLiteral("Sorry you can not use that char!");
} // namespace

SessionEditor::SessionEditor(TSessionStore &store, TextListModel &sessionList, TextListModel &mirror, Dialogs &dialogs,
                             QObject *parent)
    : QObject(parent),
      m_store(store),
      m_list(sessionList),
      m_mirror(mirror),
      m_userDialogs(dialogs)
{
    // A list refilled from outside (start-up) starts without a selection.
    connect(&m_list, &QAbstractItemModel::modelReset, this, [this] { setSelectedIndex(-1); });
}

void SessionEditor::setSessionName(const QByteArray &name)
{
    if (name == m_form.name)
        return;
    m_form.name = name;
    Q_EMIT formChanged();
    // The text stays as typed: the warning comes back with every change while the
    // character is in the name, and saving refuses it.
    if (TSessionStore::HasForbiddenChar(name))
        m_dialogs.warn(CharNotAllowedTitle, CharNotAllowedText);
}

void SessionEditor::setField(SessionField field, const QByteArray &value)
{
    if (m_form[field] == value)
        return;
    m_form[field] = value;
    Q_EMIT formChanged();
}

void SessionEditor::setSelectedIndex(int index)
{
    if (index < 0 || index >= m_list.size())
        index = -1;
    if (index == m_selected)
        return;
    m_selected = index;
    Q_EMIT selectedIndexChanged(index);
}

void SessionEditor::SesListClick(int index)
{
    setSelectedIndex(index);
    if (m_selected >= 0)
        showSession(m_selected);
}

void SessionEditor::showSession(int index)
{
    Q_EMIT siteDescriptionWanted();
    readSession(index);
}

void SessionEditor::readSession(int index)
{
    setSessionName(m_list.at(index));
    // A session file that is missing, or that lacks keys, shows empty fields.
    m_form.values = m_store.ReadSession(m_form.name).values;
    Q_EMIT formChanged();
}

void SessionEditor::showSaved(const QByteArray &name)
{
    const qsizetype index = m_list.entries().lastIndexOf(name);
    if (index < 0)
        return;
    setSelectedIndex(int(index));
    if (m_form.name != name)
        readSession(int(index));
}

TSessionStore::SaveOutcome SessionEditor::SiteAddClick()
{
    using Outcome = TSessionStore::SaveOutcome;
    const Outcome outcome = m_store.checkSave(m_form.name, m_list.size());
    switch (outcome) {
    case Outcome::ReservedName:
        m_dialogs.warn(QStringLiteral("Invalid Session Name"),
                       QStringLiteral("Sorry that name is being used by this program"));
        break;
    case Outcome::NoName:
        m_dialogs.warn(QStringLiteral("No Session Name"), QStringLiteral("You have no Session_Name to save."));
        break;
    case Outcome::ForbiddenChar:
        m_dialogs.warn(CharNotAllowedTitle, CharNotAllowedText);
        break;
    case Outcome::Exists:
        // The list is written back unchanged.
        if (m_dialogs.question(QStringLiteral("Modify Session Name"),
                               QStringLiteral("Session name already exists.\nDo you wish to modify it  ?"))
            && writeSessionAndList())
            refreshMirror();
        break;
    case Outcome::Added:
        // The new name joins the list only together with its files: left in the list
        // after a failed write, it would be appended a second time when the user saves
        // again, since the stored list does not hold it.
        m_list.add(m_form.name);
        if (writeSessionAndList(TSessionStore::ListChange::AppendedOne)) {
            m_lastAdded = m_form.name;
            refreshMirrorAppended();
        } else {
            m_list.removeAt(m_list.size() - 1);
            m_lastAdded.clear();
        }
        break;
    }
    return outcome;
}

bool SessionEditor::writeSessionAndList(TSessionStore::ListChange change)
{
    return showingErrors(m_dialogs, [&] {
        m_store.WriteSession(m_form);
        m_store.SaveList(m_list.entries(), change);
        if (!m_grouping || change != TSessionStore::ListChange::AppendedOne)
            m_store.commitGroup();
    });
}

void SessionEditor::clearForm(ClearMode mode)
{
    if (mode == ClearMode::Full) {
        m_form.values.fill(QByteArray());
    } else {
        for (SessionField field : {SessionField::Url, SessionField::Title, SessionField::Description})
            m_form[field].clear();
        for (int n = 1; n <= 16; ++n)
            m_form[sessionKeyword(n)].clear();
    }
    Q_EMIT formChanged();
}

void SessionEditor::SiteDelClick()
{
    if (m_selected < 0) {
        m_dialogs.warn(QStringLiteral("No Item"), QStringLiteral("You have not selected an item to Delete"));
        return;
    }
    const int p = m_selected;
    const qsizetype n = m_list.size();
    const QByteArray name = m_list.at(p);

    // The list file is rewritten before anything else changes: when that write fails,
    // the session, its file and the list stay as they were.
    QList<QByteArray> remaining = m_list.entries();
    remaining.removeAt(p);
    if (!showingErrors(m_dialogs, [&] {
            m_store.SaveList(remaining);
            m_store.commitGroup();
        }))
        return;
    m_store.DeleteSessionFile(name);

    m_list.removeAt(p);
    const int next = remaining.isEmpty() ? -1 : (p == n - 1 ? p - 1 : p);
    m_selected = next;
    Q_EMIT selectedIndexChanged(next);
    refreshMirror();

    clearForm(ClearMode::Full);
    if (next >= 0)
        showSession(next);
}

void SessionEditor::refreshMirror()
{
    m_mirror.assign(m_list.entries());
}

// A walk appends thousands of names: each is added to the mirror, which is not rebuilt.
void SessionEditor::refreshMirrorAppended()
{
    if (m_mirror.size() + 1 == m_list.size())
        m_mirror.add(m_list.at(m_list.size() - 1));
    else
        refreshMirror();
}

void SessionEditor::openSaveGroup()
{
    m_grouping = true;
    m_store.openGroup();
}

void SessionEditor::commitSaveGroup()
{
    showingErrors(m_userDialogs, [&] { m_store.commitGroup(); });
}

void SessionEditor::closeSaveGroup()
{
    m_grouping = false;
    showingErrors(m_userDialogs, [&] { m_store.closeGroup(); });
}

Dialogs &SessionEditor::CommittingDialogs::user()
{
    m_editor.commitSaveGroup();
    return m_editor.m_userDialogs;
}

void SessionEditor::CommittingDialogs::warn(const QString &title, const QString &text)
{
    user().warn(title, text);
}

bool SessionEditor::CommittingDialogs::question(const QString &title, const QString &text)
{
    return user().question(title, text);
}

void SessionEditor::CommittingDialogs::information(const QString &title, const QString &text)
{
    user().information(title, text);
}

void SessionEditor::CommittingDialogs::error(const QString &text)
{
    user().error(text);
}

QString SessionEditor::CommittingDialogs::openFile(const FileDialogRequest &request)
{
    return user().openFile(request);
}

QString SessionEditor::CommittingDialogs::saveFile(const FileDialogRequest &request)
{
    return user().saveFile(request);
}
