/*
 * Drives the browsing and editing of stored profiles. The values on screen are kept apart from the
 * store: typing changes them alone, and Button2Click() puts them into the store and writes it. The
 * current record is a key plus a flag that says whether the key counts; makeCurrent() sets both
 * and shows the profile, and refillKeys() matches the list to them, so it has to follow a change
 * of the store.
 */
#include "CustomQueries.h"

#include "core/data/Dialogs.h"

CustomQueries::CustomQueries(Dialogs &dialogs, QObject *parent) : QObject(parent), m_dialogs(dialogs)
{
}

void CustomQueries::setInitial(const QueryProfile &initial)
{
    m_initial = initial;
    setShown(initial);
}

void CustomQueries::setShown(const QueryProfile &profile)
{
    if (profile == m_shown)
        return;
    const qint64 before = m_shown.stringCount();
    m_shown = profile;
    Q_EMIT shownChanged();
    // Different profiles can have the same count: lists of 2, 3, 1 and 1 lines and lists of 3, 2,
    // 1 and 1 lines both give 6, and a change between them emits shownChanged() alone.
    if (m_shown.stringCount() != before)
        Q_EMIT stringCountChanged(m_shown.stringCount());
}

void CustomQueries::setNameText(const QByteArray &text)
{
    // An unchanged text emits nothing, so a slot that writes the text back does not start a loop.
    if (text == m_nameText)
        return;
    m_nameText = text;
    Q_EMIT nameTextChanged(text);
}

void CustomQueries::setMode(Mode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    Q_EMIT modeChanged(mode);
}

void CustomQueries::refillKeys()
{
    m_keys.assign(m_store.keys());
    m_keyIndex = -1;
    if (m_hasCurrent)
        m_keyIndex = int(m_keys.entries().indexOf(m_current));
    Q_EMIT keyIndexChanged(m_keyIndex);
    // Without a current row the text of the box is left as it is.
    if (m_keyIndex >= 0)
        setNameText(m_current);
}

void CustomQueries::makeCurrent(const QByteArray &key)
{
    m_current = key;
    m_hasCurrent = m_store.contains(key);
    showCurrent();
}

void CustomQueries::showCurrent()
{
    if (m_hasCurrent)
        setShown(m_store.find(m_current));
    // Whatever shows, the count is shown for it.
    Q_EMIT stringCountChanged(stringCount());
}

void CustomQueries::OpenStore(const QString &path)
{
    setMode(Mode::Browse);
    // Cleared before the store is opened, so that no key of an earlier file stays current if the
    // store turns out empty.
    m_hasCurrent = false;
    showingErrors(m_dialogs, [&] { m_store.open(path); });
    const QList<QByteArray> keys = m_store.keys();
    if (m_store.contains("default"))
        makeCurrent("default");
    else if (!keys.isEmpty())
        makeCurrent(keys.first());
    refillKeys();
}

void CustomQueries::CkeyListClick()
{
    // Text that matches no stored name leaves the mode and the values alone, so a new name can be
    // typed during an edit.
    if (m_store.contains(m_nameText)) {
        setMode(Mode::Browse);
        makeCurrent(m_nameText);
        m_keyIndex = int(m_keys.entries().indexOf(m_current));
        Q_EMIT keyIndexChanged(m_keyIndex);
    }
    Q_EMIT stringCountChanged(stringCount());
}

void CustomQueries::Button1Click()
{
    setMode(Mode::Insert);
    // The current key is kept while a new profile is typed, which lets Cancel go back to that
    // record.
    setShown(m_initial);
    setNameText({});
}

void CustomQueries::Button3Click()
{
    setMode(Mode::Edit);
}

void CustomQueries::Button6Click()
{
    setMode(Mode::Browse);
    // With a current record, showCurrent() brings back its stored values; without one, the initial
    // content replaces what was typed.
    if (!m_hasCurrent)
        setShown(m_initial);
    showCurrent();
    if (m_hasCurrent)
        setNameText(m_current);
}

bool CustomQueries::Button2Click()
{
    if (m_nameText == "default"
        && !m_dialogs.question(QStringLiteral("Default Overwrite WARNING!!"),
                               QStringLiteral("You are about to overwrite your default settings.\n"
                                              " Do you wish to continue  ?")))
        return false;
    if (m_nameText.isEmpty()) {
        m_dialogs.warn(QStringLiteral("No Custom Name Entered"),
                       QStringLiteral("You have not entered custom name to save in the Custom List Box"));
        return false;
    }
    // The limit counts bytes: a name of 300 bytes is stored under its first 255, and the rename
    // test compares this shortened key.
    const QByteArray key = m_nameText.left(MaxNameLength);
    // Editing a record and saving it under another name renames it.
    const bool renamed = m_mode == Mode::Edit && m_hasCurrent && m_current != key;
    const QueryProfileStore before = m_store;
    // Editing "a" and saving it as "b" adds "b" and drops "a" before a single write; the same save
    // after New keeps both.
    m_store.put(key, m_shown);
    if (renamed)
        m_store.remove(m_current);
    const bool written = showingErrors(m_dialogs, [&] { m_store.write(); });
    if (!written) {
        // The file keeps the old profiles, and so does the store; the edit stays open.
        m_store = before;
        return false;
    }
    setMode(Mode::Browse);
    m_hasCurrent = false;
    // The store is read again from its file, so the profile shown next, and reported by saved(),
    // is the one the file gives back.
    showingErrors(m_dialogs, [&] { m_store.open(m_store.path()); });
    setNameText(key);
    if (m_store.contains(key))
        makeCurrent(key);
    refillKeys();
    Q_EMIT saved(m_shown.string, stringCount());
    return true;
}

void CustomQueries::Button5Click()
{
    if (!m_hasCurrent)
        return;
    const QList<QByteArray> keys = m_store.keys();
    const qsizetype at = keys.indexOf(m_current);
    m_store.remove(m_current);
    setMode(Mode::Browse);
    const QList<QByteArray> left = m_store.keys();
    m_hasCurrent = false;
    // The record that moves up into the gap becomes current, or the new last one. Of a, b, c,
    // deleting b (at 1) picks index 1 of a, c, which is c; deleting c (at 2) picks min(2, 1) = 1,
    // which is b.
    if (!left.isEmpty())
        makeCurrent(left.at(std::min(at, left.size() - 1)));
    refillKeys();
    if (!m_hasCurrent)
        setNameText({});
}
