/*
 * The page wraps a QTextBrowser whose own link handling is switched off, so each click arrives in
 * followLink. That method turns the link into a file path and decides by the extension whether to
 * load a page, show a picture or do nothing. The address of the page shown, kept by the viewer as
 * its source, is the base for relative links.
 */
#include "HelpPage.h"

#include "core/data/Dialogs.h"
#include "ui/widgets/HtmlFile.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QStyle>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Case is ignored, so "INDEX.HTM" counts as ".htm".
bool endsWithOneOf(const QString &path, std::initializer_list<const char *> extensions)
{
    for (const char *extension : extensions) {
        if (path.endsWith(QLatin1String(extension), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace

HelpPage::HelpPage(QString root, Dialogs &dialogs, QWidget *parent)
    : QWidget(parent),
      m_root(std::move(root)),
      m_dialogs(dialogs)
{
    m_viewer = new QTextBrowser(this);
    m_viewer->setObjectName(QStringLiteral("Help1"));
    // The browser still emits anchorClicked but no longer navigates by itself; otherwise a click
    // would be handled twice.
    m_viewer->setOpenLinks(false);
    m_viewer->setOpenExternalLinks(false);
    m_viewer->setStyleSheet(QStringLiteral("QTextBrowser { background: white; color: black; }"));
    m_viewer->setFont(QFont(QStringLiteral("Times New Roman")));
    // Qt applies a default style sheet only to HTML set afterwards, so it has to be in place
    // before the first page is loaded.
    m_viewer->document()->setDefaultStyleSheet(
        QStringLiteral("a { color: green; } tt, pre, code, kbd { font-family: 'Courier New', monospace; }"));
    m_viewer->setTextInteractionFlags(Qt::TextBrowserInteraction | Qt::TextSelectableByMouse);
    connect(m_viewer, &QTextBrowser::anchorClicked, this, &HelpPage::followLink);

    // The viewer remembers the pages it showed; these step through them.
    const auto historyButton = [this](const char *name, QStyle::StandardPixmap icon, const QString &tip) {
        auto *button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(name));
        button->setIcon(style()->standardIcon(icon));
        button->setToolTip(tip);
        // There is no history yet; the viewer's backwardAvailable and forwardAvailable signals
        // switch the buttons from here on.
        button->setEnabled(false);
        return button;
    };
    QToolButton *back = historyButton("HelpBack", QStyle::SP_ArrowBack, QStringLiteral("Back"));
    QToolButton *forward = historyButton("HelpForward", QStyle::SP_ArrowForward, QStringLiteral("Forward"));
    connect(back, &QToolButton::clicked, m_viewer, &QTextBrowser::backward);
    connect(forward, &QToolButton::clicked, m_viewer, &QTextBrowser::forward);
    connect(m_viewer, &QTextBrowser::backwardAvailable, back, &QToolButton::setEnabled);
    connect(m_viewer, &QTextBrowser::forwardAvailable, forward, &QToolButton::setEnabled);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(back);
    buttons->addWidget(forward);
    buttons->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addLayout(buttons);
    layout->addWidget(m_viewer);
}

void HelpPage::load(const QString &path)
{
    loadHtmlFile(m_viewer, path);
}

void HelpPage::followLink(const QUrl &link)
{
    // "a.htm#top" splits into the target "a.htm" and the anchor "top". A bare "#top" leaves the
    // target empty and means the page already shown, which is scrolled without loading it again.
    const QString target = link.toString(QUrl::RemoveFragment);
    const QString anchor = link.fragment(QUrl::FullyDecoded);
    if (target.isEmpty()) {
        if (!anchor.isEmpty())
            m_viewer->scrollToAnchor(anchor);
        return;
    }
    // A link is a path of the help folder, relative to the page shown or from the root;
    // a link with a scheme names no help page.
    QString path = link.isLocalFile() ? link.toLocalFile() : link.path(QUrl::FullyDecoded);
    if (!link.scheme().isEmpty() && !link.isLocalFile())
        return;
    const QString shownFolder = QFileInfo(m_viewer->source().toLocalFile()).absolutePath();
    // With the root "/prog", the link "/pics/a.htm" gives "/prog/pics/a.htm", where cleanPath
    // removes the doubled slash. From a page in "/prog/help", "../b.htm" gives "/prog/b.htm".
    const bool fromRoot = path.startsWith(u'/') || path.startsWith(u'\\');
    if (!link.isLocalFile())
        path = QDir::cleanPath((fromRoot ? m_root : shownFolder) + u'/' + path);
    if (endsWithOneOf(path, {".htm", ".html"})) {
        // A failed load is reported through the dialogs and leaves the former page in place, so
        // the anchor is looked up only after a success.
        const bool loaded = showingErrors(m_dialogs, [&] { load(path); });
        if (loaded && !anchor.isEmpty())
            m_viewer->scrollToAnchor(anchor);
    } else if (endsWithOneOf(path, {".bmp", ".gif", ".jpg", ".jpeg", ".png"})) {
        // Unlike a missing page, a missing picture is passed over without a message, and the
        // viewer stays as it is.
        if (QFileInfo(path).isFile())
            m_viewer->setSource(QUrl::fromLocalFile(path), QTextDocument::ImageResource);
    }
}
