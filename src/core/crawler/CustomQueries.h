#pragma once

#include "QueryProfile.h"
#include "QueryProfileStore.h"
#include "core/data/TextListModel.h"

#include <QByteArray>
#include <QObject>
#include <QString>

class Dialogs;

// The custom search query window without its widgets: the profile on screen, which is
// the profile in force for the crawler whether saved or not, the list of stored profile
// names with the name typed there, and the store's browse, New, Edit, Save, Cancel and
// Delete.
class CustomQueries : public QObject
{
    Q_OBJECT
public:
    // Browsing shows the current record read-only; New and Edit make the values editable.
    enum class Mode {
        Browse,
        Insert,
        Edit
    };
    Q_ENUM(Mode)

    explicit CustomQueries(Dialogs &dialogs, QObject *parent = nullptr);

    // The content of a fresh window, shown until a profile is chosen.
    void setInitial(const QueryProfile &initial);
    const QueryProfile &initial() const { return m_initial; }

    // The values on screen. Typing replaces them (the window only lets the user type
    // during New and Edit).
    const QueryProfile &shown() const { return m_shown; }
    void setShown(const QueryProfile &profile);
    qint64 stringCount() const { return m_shown.stringCount(); }

    Mode mode() const { return m_mode; }
    bool isEditing() const { return m_mode != Mode::Browse; }

    // "Custom List": the stored names, the selected one and the text of the box.
    TextListModel &CkeyList() { return m_keys; }
    int keyIndex() const { return m_keyIndex; }
    const QByteArray &nameText() const { return m_nameText; }
    void setNameText(const QByteArray &text);

    QueryProfileStore &store() { return m_store; }

    // Opens the store on its file: shows the "default" profile, else the first one (an
    // empty store leaves the values on screen). A refused file is reported.
    void OpenStore(const QString &path);
    // A profile chosen in "Custom List" by its text.
    void CkeyListClick();
    void Button1Click(); // New
    void Button3Click(); // Edit
    void Button6Click(); // Cancel
    // Save; false when the user declined, no name was given or the file was not written.
    bool Button2Click();
    void Button5Click(); // Delete

    static constexpr qsizetype MaxNameLength = 255;

Q_SIGNALS:
    void shownChanged();
    void modeChanged(CustomQueries::Mode mode);
    void keyIndexChanged(int index);
    void nameTextChanged(const QByteArray &text);
    void stringCountChanged(qint64 count);
    // A profile was saved: the crawler starts at its string number.
    void saved(const QByteArray &startString, qint64 stringCount);

private:
    void refillKeys();
    void makeCurrent(const QByteArray &key);
    void setMode(Mode mode);
    void showCurrent();

    Dialogs &m_dialogs;
    QueryProfileStore m_store;
    QueryProfile m_initial;
    QueryProfile m_shown;
    Mode m_mode = Mode::Browse;
    TextListModel m_keys{TextListModel::Order::AsAdded};
    int m_keyIndex = -1;
    QByteArray m_nameText;
    QByteArray m_current; // the key of the current record
    bool m_hasCurrent = false;
};
