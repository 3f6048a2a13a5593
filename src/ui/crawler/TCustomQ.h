#pragma once

#include <QWidget>

class CustomQueries;
struct QueryProfile;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

// The window "CustomQ": the query profile in force, the stored profiles by name, and
// the store's commands. Values can only be typed after "New" or "Edit".
class TCustomQ : public QWidget
{
    Q_OBJECT
public:
    explicit TCustomQ(CustomQueries &queries, QWidget *parent = nullptr);

Q_SIGNALS:
    void helpRequested(const QString &file);

private:
    QWidget *buildTopBar();
    QWidget *buildCrawlerOptions();
    QWidget *buildSearchOptions();
    // What is typed into the edit replaces that one value of the profile shown.
    void bindValue(QLineEdit *edit, QByteArray QueryProfile::*value);
    void showValues();
    void showMode();
    void showKeyIndex(int row);
    void showNameText();
    void showStringCount(qint64 count);

    CustomQueries &m_queries;
    QComboBox *m_keyList = nullptr;
    QLineEdit *m_kb = nullptr;
    QLineEdit *m_sec = nullptr;
    QLineEdit *m_string = nullptr;
    QLabel *m_stringCount = nullptr;
    QPlainTextEdit *m_accept = nullptr;
    QPlainTextEdit *m_ignore = nullptr;
    QPlainTextEdit *m_terms1 = nullptr;
    QPlainTextEdit *m_terms2 = nullptr;
    QPlainTextEdit *m_bonus1 = nullptr;
    QPlainTextEdit *m_bonus2 = nullptr;
};
