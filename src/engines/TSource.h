#pragma once

#include <QWidget>

class EngineEditor;
class PageSource;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QMenu;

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

private:
    void buildPopupMenu();
    void showStarted(const QByteArray &name);
    void showSource(const QByteArray &source);
    void copySelectionTo(int field);

    PageSource &m_source;
    EngineEditor &m_editor;
    QPlainTextEdit *m_sourceBox = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_status = nullptr;
    QPushButton *m_abort = nullptr;
    QMenu *m_popup = nullptr;
};
