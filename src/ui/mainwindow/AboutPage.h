#pragma once

#include <QWidget>

class QLabel;
class QListWidget;

// The notebook page "About": the program's picture over the whole page, and the two
// hidden lists of the form analyser's field-name table.
class AboutPage : public QWidget
{
    Q_OBJECT
public:
    explicit AboutPage(QWidget *parent = nullptr);

    // Throws UserError "Cannot open file <path>" when the picture cannot be read.
    void loadPicture(const QString &path);

private:
    QLabel *m_picture = nullptr;
    QListWidget *m_nameList = nullptr;
    QListWidget *m_valueList = nullptr;
};
