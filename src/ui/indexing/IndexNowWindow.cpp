#include "IndexNowWindow.h"

#include "core/data/DataPaths.h"
#include "core/data/Dialogs.h"
#include "core/data/ProgramDir.h"
#include "core/data/SecondClock.h"
#include "core/data/TextCodec.h"
#include "core/indexing/IndexNowSettings.h"
#include "core/indexing/IndexNowSubmission.h"
#include "core/indexing/Sitemap.h"
#include "core/indexing/WalkSitemap.h"
#include "ui/widgets/Bindings.h"
#include "ui/widgets/Indicator.h"
#include "ui/widgets/WindowPlacement.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Wrapping is off so that a long address stays on one visible line, matching the rule of one entry
// per line.
QPlainTextEdit *namedTextBox(const char *objectName, QWidget *parent)
{
    auto *box = new QPlainTextEdit(parent);
    box->setObjectName(QLatin1String(objectName));
    box->setLineWrapMode(QPlainTextEdit::NoWrap);
    return box;
}

// One address per line; blank lines do not count.
QList<QByteArray> linesOf(const QPlainTextEdit *box)
{
    QList<QByteArray> lines;
    // Trimming comes before the test for emptiness, so a line of spaces counts as blank: "  a ",
    // "" and " b" give the two entries "a" and "b".
    for (const QString &line : box->toPlainText().split(u'\n')) {
        const QByteArray bytes = typedBytes(line.trimmed());
        if (!bytes.isEmpty())
            lines.append(bytes);
    }
    return lines;
}

// Replaces the whole content of the box. The break after the last entry leaves an empty line at
// the end, ready for typing, and linesOf drops it again.
void showLines(QPlainTextEdit *box, const QList<QByteArray> &lines)
{
    QString text;
    for (const QByteArray &line : lines)
        text += shownText(line) + u'\n';
    box->setPlainText(text);
}

} // namespace

IndexNowWindow::IndexNowWindow(IndexNowSubmission &submission, const WalkSitemap &walk, const ProgramDir &dir,
                               Dialogs &dialogs, QWidget *parent)
    : QWidget(parent, Qt::Window),
      m_submission(submission),
      m_walk(walk),
      m_dir(dir),
      m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("IndexNowWindow"));
    setWindowTitle(QStringLiteral("IndexNow"));
    resize(720, 560);

    m_site = namedLineEdit("IndexNowSite", this);
    m_keyLabel = new QLabel(this);
    m_keyLabel->setObjectName(QStringLiteral("IndexNowKey"));
    m_keyLabel->setTextFormat(Qt::PlainText);
    m_keyLabel->setWordWrap(true);
    m_keyLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_keyLocation = namedLineEdit("IndexNowKeyLocation", this);
    m_keyLocation->setPlaceholderText(QStringLiteral("the key file at the site's root"));
    m_endpoints = namedTextBox("IndexNowEndpoints", this);
    m_endpoints->setFixedHeight(m_endpoints->fontMetrics().lineSpacing() * 3 + 12);
    m_addresses = namedTextBox("IndexNowUrls", this);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Site:"), m_site);
    form->addRow(QStringLiteral("Key:"), m_keyLabel);
    form->addRow(QStringLiteral("Key location:"), m_keyLocation);
    form->addRow(QStringLiteral("Endpoints:"), m_endpoints);
    form->addRow(QStringLiteral("Addresses:"), m_addresses);

    m_loadSitemap = new QPushButton(QStringLiteral("Load Sitemap..."), this);
    m_loadSitemap->setObjectName(QStringLiteral("IndexNowLoadSitemap"));
    m_all = new QCheckBox(QStringLiteral("Post all"), this);
    m_all->setObjectName(QStringLiteral("IndexNowAll"));
    m_all->setToolTip(QStringLiteral("Post every address of the walk or the sitemap, also those unchanged since the "
                                     "last submission"));
    m_submit = new QPushButton(QStringLiteral("Submit"), this);
    m_submit->setObjectName(QStringLiteral("IndexNowSubmit"));
    m_abort = new QPushButton(QStringLiteral("Abort"), this);
    m_abort->setObjectName(QStringLiteral("IndexNowAbort"));
    m_indicator = indicatorPanel("IndexNowIndicator", this);
    auto *help = new QPushButton(QStringLiteral("Help"), this);
    help->setObjectName(QStringLiteral("IndexNowHelp"));
    help->setToolTip(QStringLiteral("Jump to help"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_loadSitemap);
    buttons->addWidget(m_all);
    buttons->addStretch();
    buttons->addWidget(m_submit);
    buttons->addWidget(m_abort);
    buttons->addWidget(m_indicator);
    buttons->addWidget(help);

    m_log = namedTextBox("IndexNowLog", this);
    m_log->setReadOnly(true);
    m_log->setMaximumBlockCount(1000);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form, 2);
    layout->addLayout(buttons);
    layout->addWidget(new QLabel(QStringLiteral("Answers:"), this));
    layout->addWidget(m_log, 1);

    m_clock = new SecondClock(this);
    m_clock->drive(&m_submission, &IndexNowSubmission::runningChanged, &m_submission, &IndexNowSubmission::tick,
                   [this] { return m_submission.isRunning(); });
    connect(help, &QPushButton::clicked, this, [this] { Q_EMIT helpRequested(QStringLiteral("indexnow.htm")); });
    connect(m_loadSitemap, &QPushButton::clicked, this, &IndexNowWindow::loadSitemap);
    connect(m_submit, &QPushButton::clicked, this, &IndexNowWindow::submit);
    connect(m_abort, &QPushButton::clicked, &m_submission, &IndexNowSubmission::abort);
    connect(&m_submission, &IndexNowSubmission::runningChanged, this, &IndexNowWindow::showRunning);
    connect(&m_submission, &IndexNowSubmission::logLine, m_log, &QPlainTextEdit::appendPlainText);
    showRunning(m_submission.isRunning());
}

void IndexNowWindow::open()
{
    if (!m_submission.isRunning()) {
        // What a walk found, once after the walk: what the user typed or loaded since stays.
        const WalkShown walk{m_walk.walksBegun(), m_walk.pages().size()};
        if (!m_walk.pages().isEmpty() && walk != m_walkShown) {
            m_walkShown = walk;
            showBytes(m_site, m_walk.folder());
            showPages(m_walk.pages());
        }
        showSettings();
    }
    showOver(this);
}

void IndexNowWindow::showSettings()
{
    if (m_submission.isRunning())
        return;
    showLines(m_endpoints, IndexNowSettings::endpoints(m_dir.path(DataPaths::Settings)));
    showingErrors(m_dialogs, [&] {
        const IndexNowSettings::Key key = IndexNowSettings::ensureKey(m_dir);
        m_key = key.key;
        m_keyFile = key.file;
        m_keyLabel->setText(QStringLiteral("%1 — upload %2 to the site's root%3")
                                .arg(QString::fromLatin1(key.key), key.file,
                                     key.made ? QStringLiteral(" (a new key, made just now)") : QString()));
    });
}

void IndexNowWindow::loadSitemap()
{
    const FileDialogRequest request = Sitemap::fileDialogRequest(m_dir.root());
    const QString path = m_dialogs.openFile(request);
    if (path.isEmpty())
        return;
    showingErrors(m_dialogs, [&] { showPages(Sitemap::readPages(path)); });
}

void IndexNowWindow::showPages(const QList<Sitemap::Page> &pages)
{
    m_listed.clear();
    QList<QByteArray> addresses;
    for (const Sitemap::Page &page : pages) {
        addresses.append(page.address);
        m_listed.insert(page.address, page.lastModified);
    }
    showLines(m_addresses, addresses);
}

void IndexNowWindow::submit()
{
    IndexNowSubmission::Request request;
    request.site = typedBytes(m_site->text().trimmed());
    request.key = m_key;
    request.keyFile = m_keyFile;
    request.keyLocation = typedBytes(m_keyLocation->text().trimmed());
    request.endpoints = linesOf(m_endpoints);
    // A line of the walk or the sitemap is one of its pages; any other line was typed.
    for (const QByteArray &line : linesOf(m_addresses)) {
        if (const auto listed = m_listed.constFind(line); listed != m_listed.cend())
            request.pages.append({line, *listed});
        else
            request.addresses.append(line);
    }
    request.all = m_all->isChecked();
    if (const std::optional<QString> problem = IndexNowSubmission::problemWith(request)) {
        m_dialogs.warn(QStringLiteral("IndexNow"), *problem);
        return;
    }
    m_log->clear();
    m_submission.start(request);
}

void IndexNowWindow::showRunning(bool running)
{
    m_submit->setEnabled(!running);
    m_loadSitemap->setEnabled(!running);
    m_all->setEnabled(!running);
    m_abort->setEnabled(running);
    showIndicator(m_indicator, running);
}
