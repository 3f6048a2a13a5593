#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class QEvent;
class QTextBrowser;
class QThread;

// Loads an HTML file into a viewer, again when it shows that file already. Throws
// UserError "Can't locate file: <path>" when there is no such file; the viewer then
// keeps what it showed.
void loadHtmlFile(QTextBrowser *viewer, const QString &path);

// Shows HTML files in a viewer without holding up the window, however long they are. A
// file of more than a few hundred kilobytes is read and parsed on a thread of its own and
// shown when it is ready (the viewer keeps what it showed until then); a smaller one at
// once. Lines of a paragraph become paragraphs of their own, which look the same: the
// viewer then lays out only what comes into sight, where one paragraph of 20,000 lines
// (a long run's report) is laid out whole at once. A file read while the viewer is out of
// sight goes into it when it comes into sight: the viewer lays out a document it is given
// to its end, in steps, seen or not, and a long report's layout would take the processor
// from the walk or the run the user has moved on to.
class HtmlFileViewer : public QObject
{
    Q_OBJECT
public:
    explicit HtmlFileViewer(QTextBrowser *viewer);
    // Waits for a file still being read.
    ~HtmlFileViewer() override;

    // Throws UserError "Can't locate file: <path>" at once when there is no such file; a
    // file that cannot be read is reported by `failed`. A file asked for later wins over
    // one still being read.
    void show(const QString &path);
    // Whether the file asked for last is not in the viewer yet: still being read, or read
    // while the viewer was out of sight.
    bool isReading() const { return m_readingLatest || m_held; }
    // Whether any file is still being read, the ones a later file won over too.
    bool isLoading() const { return !m_threads.isEmpty(); }

Q_SIGNALS:
    void shown(const QString &path);
    void failed(const QString &message);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Load;
    QTextBrowser *m_viewer;
    QList<QThread *> m_threads;
    quint64 m_latest = 0;
    bool m_readingLatest = false;
    // The file read last while the viewer was out of sight.
    std::unique_ptr<Load> m_held;

    void showDocument(Load &load);
};
