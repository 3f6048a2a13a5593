/*
 * Shows one picture label stretched to the page's edges and keeps two hidden lists filled row by
 * row from a fixed table; the picture itself comes later, through loadPicture.
 */
#include "AboutPage.h"

#include "core/forms/FieldNameTable.h"
#include "core/data/UserError.h"

#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QVBoxLayout>

AboutPage::AboutPage(QWidget *parent) : QWidget(parent)
{
    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("Image1"));
    m_picture->setScaledContents(true);
    // Ignored keeps the picture's own size out of the layout, so a large picture cannot force the
    // page to be large.
    m_picture->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);

    m_nameList = new QListWidget(this);
    m_nameList->setObjectName(QStringLiteral("NameList"));
    m_valueList = new QListWidget(this);
    m_valueList->setObjectName(QStringLiteral("ValueList"));
    for (int i = 0; i < FieldNameTable::Size; ++i) {
        m_nameList->addItem(QString::fromLatin1(FieldNameTable::Names[std::size_t(i)]));
        m_valueList->addItem(QString::fromLatin1(FieldNameTable::Fields[std::size_t(i)]));
    }
    m_nameList->hide();
    m_valueList->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_picture);
}

void AboutPage::loadPicture(const QString &path)
{
    // Read into a local first: when loading fails, the throw leaves the label's present picture
    // untouched.
    QPixmap picture;
    if (!picture.load(path))
        throw UserError(PlatformMessages::cannotOpenFile(path));
    m_picture->setPixmap(picture);
}
