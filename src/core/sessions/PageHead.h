#pragma once

#include <QByteArray>
#include <QList>

#include <array>
#include <memory>
#include <optional>

// Reads a page's title, description and keywords as its chunks come, for the spider.
//
// The head buffer, in which the tags are looked for, lives on from chunk to chunk and page
// to page until a chunk brings a link, a form or a body, or it outgrows MaxHeadBytes. Each
// of its searches goes on from where it stopped, so every byte is searched about once
// however the network cut the page.
class PageHead
{
public:
    PageHead();
    ~PageHead();
    PageHead(const PageHead &) = delete;
    PageHead &operator=(const PageHead &) = delete;

    // The title and META tags are looked for in at most this much of a head.
    static constexpr qsizetype MaxHeadBytes = 256 * 1024;

    enum class Tag {
        Title,
        Description,
        Keywords
    };
    // A tag the head holds, and, the first time it is known for the page, its value.
    // `seen` tags are reported with every chunk read while the head holds them.
    struct Finding
    {
        Tag tag;
        bool seen = false;
        std::optional<QByteArray> value;
    };

    // A new page begins: its values are taken anew from the head as it stands.
    void newPage();
    // Adds a chunk of the page (its line breaks dropped) and reads what it completes:
    // the title, then the description, then the keywords.
    QList<Finding> read(const QByteArray &chunk);
    // Whether a link, a form or the body began, or the head grew past MaxHeadBytes: the
    // values whose end has not arrived are then taken (unended), and the head restarts.
    bool ended();
    void restart();
    // The description and keywords whose tag arrived and whose end did not, as far as
    // they came; taken when the head ends and when the page is done.
    QList<Finding> unended() const;

    // The content of a keywords tag as the sixteen keyword fields of a session: the
    // comma-separated parts in order, the last one included; one blank after a comma goes
    // when more than two characters follow it; fields without a part stay empty.
    static std::array<QByteArray, 16> keywordParts(const QByteArray &content);

private:
    struct State;
    std::unique_ptr<State> m_state;
    struct Applied
    {
        bool title = false;
        bool description = false;
        bool keywords = false;
    } m_applied; // the values of the head already given to this page
};
