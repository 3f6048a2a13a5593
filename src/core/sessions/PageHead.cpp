#include "PageHead.h"

#include "core/data/ByteSearch.h"
#include "core/data/TextCompare.h"

#include <algorithm>
#include <cstring>

namespace {

using TextCompare::upper;

// A search of the head buffer that goes on from where it stopped, since the buffer only
// grows until it is emptied.
struct Search
{
    QByteArrayView needle;
    qsizetype from = 0;
    qsizetype found = -1;

    qsizetype run(const QByteArray &text)
    {
        if (found < 0 && from < text.size()) {
            found = findBytes(text, needle, from);
            if (found < 0)
                from = std::max(from, text.size() - needle.size() + 1);
        }
        return found;
    }
    // Starts the search at `start` when it has not begun further on.
    void startAt(qsizetype start) { from = std::max(from, start); }
};

// A value that ends at the first double quote or ">" after its start.
struct QuotedValue
{
    Search content{"CONTENT="};
    qsizetype start = -1;
    qsizetype scanned = -1;
    qsizetype end = -1;

    // The value once its end has arrived; nothing before.
    bool ended(const QByteArray &text, const QByteArray &upperText, qsizetype nameEnd)
    {
        if (end >= 0)
            return true;
        if (start < 0) {
            content.startAt(nameEnd);
            const qsizetype at = content.run(upperText);
            // The leading quote is dropped once the byte after "CONTENT=" is there.
            if (at < 0 || at + 8 >= text.size())
                return false;
            start = at + 8;
            if (text[start] == '"')
                ++start;
            scanned = start;
        }
        for (; scanned < text.size(); ++scanned) {
            if (text[scanned] == '"' || text[scanned] == '>') {
                end = scanned;
                return true;
            }
        }
        return false;
    }
    QByteArray value(const QByteArray &text) const
    {
        if (start < 0)
            return {};
        // Without its end, all that arrived but the last character.
        const qsizetype stop = end >= 0 ? end : std::max(start, text.size() - 1);
        return text.mid(start, stop - start);
    }
};

} // namespace

// The head buffer, upper-cased beside it, and where each of its searches stands.
struct PageHead::State
{
    QByteArray text;
    QByteArray upperText;
    Search titleOpen{"<TITLE>"};
    Search titleClose{"</TITLE>"};
    Search descriptionTag{"<META NAME=\"DESCRIPTION\" CONTENT="};
    Search descriptionName{"\"DESCRIPTION\""};
    QuotedValue description;
    Search keywordsTag{"<META NAME=\"KEYWORDS\""};
    Search keywordsName{"\"KEYWORDS\""};
    QuotedValue keywords;
    qsizetype bodyScanned = 0; // "<A", "<F" and "<B" do not begin before here
    std::optional<QByteArray> title; // once "</TITLE>" has arrived

    void append(const QByteArray &chunk)
    {
        text += chunk;
        upperText += upper(chunk);
    }
    // Whether "<A", "<F" or "<B" occurs: one pass over the "<" of the new text.
    bool bodyStarted()
    {
        const char *const begin = upperText.constData();
        const char *const end = begin + upperText.size();
        for (const char *at = begin + bodyScanned; at < end;) {
            at = static_cast<const char *>(std::memchr(at, '<', std::size_t(end - at)));
            if (!at || at + 1 == end) {
                bodyScanned = at ? at - begin : upperText.size();
                return false;
            }
            if (at[1] == 'A' || at[1] == 'F' || at[1] == 'B')
                return true;
            ++at;
        }
        bodyScanned = upperText.size();
        return false;
    }
};

PageHead::PageHead() : m_state(std::make_unique<State>())
{
}

PageHead::~PageHead() = default;

void PageHead::newPage()
{
    m_applied = {};
}

void PageHead::restart()
{
    *m_state = State();
    m_applied = {};
}

QList<PageHead::Finding> PageHead::read(const QByteArray &chunk)
{
    State &head = *m_state;
    QByteArray text = chunk;
    text.removeIf([](char c) { return c == '\n' || c == '\r'; });
    head.append(text);

    QList<Finding> found;
    if (head.titleOpen.run(head.upperText) >= 0) {
        Finding title{Tag::Title, true, {}};
        if (!head.title && head.titleClose.run(head.upperText) >= 0) {
            const qsizetype open = head.titleOpen.found + 7;
            const qsizetype close = head.titleClose.found;
            head.title = close >= open ? head.text.mid(open, close - open) : QByteArray();
        }
        if (head.title && !m_applied.title) {
            title.value = *head.title;
            m_applied.title = true;
        }
        found.append(title);
    }
    if (head.descriptionTag.run(head.upperText) >= 0) {
        Finding description{Tag::Description, true, {}};
        const qsizetype name = head.descriptionName.run(head.upperText);
        if (!m_applied.description && head.description.ended(head.text, head.upperText, name + 13)) {
            description.value = head.description.value(head.text);
            m_applied.description = true;
        }
        found.append(description);
    }
    if (head.keywordsTag.run(head.upperText) >= 0) {
        Finding keywords{Tag::Keywords, true, {}};
        const qsizetype name = head.keywordsName.run(head.upperText);
        if (!m_applied.keywords && head.keywords.ended(head.text, head.upperText, name + 10)) {
            keywords.value = head.keywords.value(head.text);
            m_applied.keywords = true;
        }
        found.append(keywords);
    }
    return found;
}

bool PageHead::ended()
{
    // A head longer than any page writes ends too, so that pages without a body cannot
    // pile up in it.
    return m_state->bodyStarted() || m_state->text.size() > MaxHeadBytes;
}

QList<PageHead::Finding> PageHead::unended() const
{
    const State &head = *m_state;
    QList<Finding> found;
    if (head.descriptionTag.found >= 0 && !m_applied.description)
        found.append({Tag::Description, false, head.description.value(head.text)});
    if (head.keywordsTag.found >= 0 && !m_applied.keywords)
        found.append({Tag::Keywords, false, head.keywords.value(head.text)});
    return found;
}

std::array<QByteArray, 16> PageHead::keywordParts(const QByteArray &content)
{
    std::array<QByteArray, 16> parts;
    qsizetype from = 0;
    for (std::size_t n = 0; n < parts.size() && from <= content.size(); ++n) {
        const qsizetype comma = content.indexOf(',', from);
        const qsizetype end = comma < 0 ? content.size() : comma;
        QByteArray part = content.mid(from, end - from);
        if (n > 0 && part.startsWith(' ') && content.size() - from > 2)
            part.remove(0, 1);
        parts[n] = part;
        from = comma < 0 ? content.size() + 1 : comma + 1;
    }
    return parts;
}
