#include "HtmlFile.h"

#include "core/data/FileIO.h"
#include "core/data/UserError.h"

#include <QEvent>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>
#include <QUrl>

#include <memory>

namespace {

// Parsing this much takes a few tens of milliseconds: more goes to a thread.
constexpr qint64 ReadAtOnceBytes = 256 * 1024;

void requireFile(const QString &path)
{
    if (!QFileInfo(path).isFile())
        throw UserError(QStringLiteral("Can't locate file: %1").arg(path));
}

// Every line break outside a list becomes a paragraph break of the same formats. (Inside a
// list each paragraph would be an item with a bullet of its own.)
void splitLinesIntoBlocks(QTextDocument &document)
{
    QList<int> breaks;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block.textList())
            continue;
        const QString text = block.text();
        for (int i = text.indexOf(QChar::LineSeparator); i >= 0; i = text.indexOf(QChar::LineSeparator, i + 1))
            breaks << block.position() + i;
    }
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    // From the end, so the positions ahead stay true. The break is selected rather than
    // deleted as a character: deleting finds the character's bounds over the whole paragraph.
    for (auto at = breaks.crbegin(); at != breaks.crend(); ++at) {
        cursor.setPosition(*at);
        const QTextCharFormat charFormat = cursor.charFormat();
        const QTextBlockFormat blockFormat = cursor.blockFormat();
        cursor.setPosition(*at + 1, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        cursor.insertBlock(blockFormat, charFormat);
    }
    cursor.endEditBlock();
}

// The file as the viewer would read it: the charset its bytes or its <meta> name, else UTF-8.
std::unique_ptr<QTextDocument> readHtmlDocument(const QString &path, const QFont &font)
{
    const QByteArray bytes = readWholeFile(path);
    QStringDecoder decoder = QStringDecoder::decoderForHtml(bytes);
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringDecoder::Utf8);
    auto document = std::make_unique<QTextDocument>();
    document->setUndoRedoEnabled(false);
    document->setDefaultFont(font);
    const QUrl url = QUrl::fromLocalFile(path);
    document->setBaseUrl(url);
    document->setMetaInformation(QTextDocument::DocumentUrl, url.toString());
    document->setHtml(decoder(bytes));
    splitLinesIntoBlocks(*document);
    return document;
}

} // namespace

void loadHtmlFile(QTextBrowser *viewer, const QString &path)
{
    requireFile(path);
    const QUrl url = QUrl::fromLocalFile(path);
    if (viewer->source() == url)
        viewer->reload();
    else
        viewer->setSource(url, QTextDocument::HtmlResource);
}

struct HtmlFileViewer::Load
{
    quint64 number = 0;
    QString path;
    QFont font;
    std::unique_ptr<QTextDocument> document;
    QString error;

    void run()
    {
        try {
            document = readHtmlDocument(path, font);
        } catch (const UserError &e) {
            error = e.message();
        } catch (const std::exception &) { // such as memory running out on a huge file
            error = QStringLiteral("Cannot open file %1").arg(path);
        }
    }
};

HtmlFileViewer::HtmlFileViewer(QTextBrowser *viewer) : QObject(viewer), m_viewer(viewer)
{
    viewer->installEventFilter(this);
}

HtmlFileViewer::~HtmlFileViewer()
{
    for (QThread *thread : std::as_const(m_threads))
        thread->wait();
}

void HtmlFileViewer::show(const QString &path)
{
    requireFile(path);
    m_held.reset();
    auto load = std::make_shared<Load>();
    load->number = ++m_latest;
    load->path = path;
    load->font = m_viewer->document()->defaultFont();
    if (QFileInfo(path).size() <= ReadAtOnceBytes) {
        m_readingLatest = false;
        load->run();
        showDocument(*load);
        return;
    }
    m_readingLatest = true;
    QThread *const home = thread();
    QThread *worker = QThread::create([load, home] {
        load->run();
        if (load->document)
            load->document->moveToThread(home);
    });
    worker->setParent(this);
    m_threads << worker;
    connect(worker, &QThread::finished, this, [this, worker, load] {
        m_threads.removeOne(worker);
        worker->deleteLater();
        if (load->number != m_latest)
            return;
        m_readingLatest = false;
        if (load->document && !m_viewer->isVisible())
            m_held = std::make_unique<Load>(std::move(*load));
        else
            showDocument(*load);
    });
    worker->start(QThread::LowPriority);
}

bool HtmlFileViewer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_viewer && event->type() == QEvent::Show && m_held) {
        const std::unique_ptr<Load> held = std::move(m_held);
        showDocument(*held);
    }
    return false;
}

void HtmlFileViewer::showDocument(Load &load)
{
    if (!load.document) {
        Q_EMIT failed(load.error);
        return;
    }
    // The viewer's first document is its own, and goes when it is replaced; the ones shown
    // here are the viewer's children.
    QTextDocument *const previous = m_viewer->document();
    const bool previousIsOurs = previous->parent() == m_viewer;
    QTextDocument *const document = load.document.release();
    document->setParent(m_viewer);
    m_viewer->setDocument(document);
    if (previousIsOurs)
        delete previous;
    Q_EMIT shown(load.path);
}
