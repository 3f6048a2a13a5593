#pragma once

#include <QWidget>

class EngineEditor;
class PageSource;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QMenu;
class QTimer;

// The window "Source": the HTML source of the shown engine's form page, with the form
// markup coloured, so that the user can read the form's variable names. Its context
// menu copies the selected text into a field of the engine editor. Created once and then
// only shown and hidden; it keeps the source of the last fetch.
class TSource : public QWidget
{
    Q_OBJECT
public:
    TSource(PageSource &source, EngineEditor &editor, QWidget *parent = nullptr);

    QPlainTextEdit *sourceBox() const { return m_sourceBox; }
    QMenu *popupMenu() const { return m_popup; }
    // Whether a source is still being put into the box, slice by slice.
    bool isFilling() const { return m_filled < m_pending.size(); }

    // A large source goes into the box in slices of this many characters, one per turn of
    // the event loop, so that the window answers while a page of megabytes is shown; a
    // line longer than MaxShownLine is shown as several, as the box cannot lay out a line
    // of megabytes in reasonable time.
    static constexpr qsizetype SliceChars = 64 * 1024;
    static constexpr qsizetype MaxShownLine = 4096;

private:
    void buildPopupMenu();
    void showStarted(const QByteArray &name);
    void showSource(const QByteArray &source);
    void fillSlice();
    void copySelectionTo(int field);

    PageSource &m_source;
    EngineEditor &m_editor;
    QPlainTextEdit *m_sourceBox = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_status = nullptr;
    QPushButton *m_abort = nullptr;
    QMenu *m_popup = nullptr;
    QTimer *m_filler = nullptr;
    QString m_pending; // the text being shown
    qsizetype m_filled = 0;
};
