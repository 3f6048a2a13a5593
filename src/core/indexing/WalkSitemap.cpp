/*
 * Gathers the pages a spider's walk reports and writes them as a sitemap when the user asks. The
 * spider's signals drive it: the start of a walk clears what the last one left, each page passes a
 * row of filters into m_pages, and the end commits the ledger. m_folder, the root of the site,
 * ties the two halves together: it decides which pages belong to the sitemap and later gives the
 * address the file is published at.
 */
#include "WalkSitemap.h"

#include "IndexNowLedger.h"
#include "core/data/Dialogs.h"
#include "core/data/TextCodec.h"
#include "core/data/UserError.h"
#include "core/net/HttpDate.h"
#include "core/net/WebAddress.h"
#include "core/sessions/Spider.h"

#include <QFileInfo>
#include <QUrl>

WalkSitemap::WalkSitemap(const Spider &spider, IndexNowLedger &ledger, Dialogs &dialogs, QObject *parent)
    : QObject(parent),
      m_spider(spider),
      m_ledger(ledger),
      m_dialogs(dialogs)
{
    connect(&spider, &Spider::walkStarted, this, &WalkSitemap::start);
    connect(&spider, &Spider::pageWalked, this, &WalkSitemap::add);
    // What the walk saw reaches the disk when it ends.
    connect(&spider, &Spider::runningChanged, this, [this](bool running) {
        if (!running)
            m_ledger.commit();
    });
}

void WalkSitemap::start(const QByteArray &startAddress)
{
    m_start = startAddress;
    m_pages.clear();
    m_addresses.clear();
    m_notIndexable = 0;
    ++m_walksBegun;
    m_ledger.resume();
    // This site is provisional: it holds until the start page's answer reaches add(), which may
    // move it to another host.
    setSite(startAddress);
}

void WalkSitemap::setSite(const QByteArray &address)
{
    const QUrl site = QUrl::fromEncoded(Sitemap::locOf(address).value_or(QByteArray()));
    m_folder = site.isValid()
                   ? site.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveUserInfo).toEncoded() + '/'
                   : QByteArray();
}

void WalkSitemap::add(const WalkedPage &page)
{
    // Failed and partial answers leave before anything is counted, so a noindex error page does
    // not raise m_notIndexable.
    if (!page.complete || page.status < 200 || page.status > 299)
        return;
    if (!page.indexable) {
        ++m_notIndexable;
        return;
    }
    // A page whose server names no type is read as HTML, as the walk reads it.
    const QByteArray type = page.contentType.toLower();
    // Only the start is compared because parameters may follow the type, as in "text/html;
    // charset=utf-8".
    if (!type.isEmpty() && !type.startsWith("text/html") && !type.startsWith("application/xhtml+xml"))
        return;
    const std::optional<QByteArray> loc = Sitemap::locOf(page.answeredFrom);
    // The site is where the start page's answer came from (a site often sends "example.com"
    // on to "https://www.example.com"); a sitemap lists pages of its own scheme, host and
    // port only, so a redirect elsewhere leaves a page out.
    if (loc && page.address == m_start)
        setSite(*loc);
    // This must come after setSite(), or a redirected start page would be measured against the
    // host it left. When two addresses redirect to the same page, the first one handled makes the
    // entry.
    if (!loc || !isSameSite(QUrl::fromEncoded(*loc), QUrl::fromEncoded(m_folder)) || m_addresses.contains(*loc))
        return;
    m_addresses.insert(*loc);
    // The ledger is asked even when the page's own Last-Modified will win below.
    const std::optional<QDateTime> seen = m_ledger.firstSeen(*loc, page.bodyHash);
    const std::optional<QDateTime> lastModified = HttpDate::parse(page.lastModified);
    m_pages.append({*loc, lastModified ? lastModified : seen});
}

QString WalkSitemap::leftOutText() const
{
    const qint64 keptOut = m_spider.keptOutByRobots();
    QStringList parts;
    if (keptOut > 0)
        parts << QStringLiteral("robots.txt kept out %1 %2")
                     .arg(keptOut)
                     .arg(keptOut == 1 ? QStringLiteral("address") : QStringLiteral("addresses"));
    if (m_notIndexable > 0)
        parts << QStringLiteral("%1 %2 left out of the sitemap as not indexable")
                     .arg(m_notIndexable)
                     .arg(m_notIndexable == 1 ? QStringLiteral("page") : QStringLiteral("pages"));
    return parts.join(QStringLiteral("; "));
}

QString WalkSitemap::notes() const
{
    QStringList lines{leftOutText(), m_ledger.problem()};
    // Either text may be empty, and joining it would leave a blank line.
    lines.removeAll(QString());
    return lines.join(u'\n');
}

qint64 WalkSitemap::pagesWalked() const
{
    return m_spider.pagesWalked();
}

void WalkSitemap::SaveSitemapClick()
{
    // add() fills m_pages while a walk runs, so a file written then would hold only part of the
    // site.
    if (m_spider.isRunning() || m_pages.isEmpty())
        return;
    FileDialogRequest request = Sitemap::fileDialogRequest();
    request.fileName = QStringLiteral("sitemap.xml");
    const QString path = m_dialogs.saveFile(request);
    if (path.isEmpty())
        return;
    showingErrors(m_dialogs, [&] {
        // When write() throws, the upload advice below is skipped.
        const Sitemap::Written written = Sitemap::write(path, m_pages, m_folder);
        // With several files, `path` is the index, so the robots.txt line names the index and not
        // its parts.
        const QString published = shownText(m_folder) + QFileInfo(path).fileName();
        m_dialogs.information(
            QStringLiteral("Sitemap"),
            QStringLiteral("%1.\n\nUpload %2 to the root of the site, so that it is at %3, and add the line "
                           "\"Sitemap: %3\" to the site's robots.txt.")
                .arg(Sitemap::summary(written), written.index ? QStringLiteral("the files") : QStringLiteral("it"),
                     published));
    });
}
