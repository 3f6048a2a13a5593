#include "IniFile.h"

#include "FileIO.h"
#include "TextLines.h"
#include "TextCompare.h"
#include "UserError.h"

namespace {

// Names and values are single-line text; a line break written into the file would
// turn the rest of the value into lines of their own (even a section of its own).
QByteArray singleLine(QByteArrayView text)
{
    QByteArray out = text.toByteArray();
    if (text.contains('\r') || text.contains('\n')) {
        out.replace('\r', ' ');
        out.replace('\n', ' ');
    }
    return out;
}

// Reading takes off surrounding blanks and one pair of enclosing quotation marks; a
// value that would lose either is written inside a pair of quotation marks, which
// reading takes off again, so that every value reads back as it was written.
QByteArray storedValue(QByteArray value)
{
    if (value.isEmpty())
        return value;
    const bool blankAtEdge = value.trimmed().size() != value.size();
    const bool quoted =
        value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front();
    return blankAtEdge || quoted ? '"' + value + '"' : value;
}

QByteArray keyValueLine(const QByteArray &key, const QByteArray &value)
{
    QByteArray line;
    line.reserve(key.size() + 1 + value.size());
    line.append(key).append('=').append(value);
    return line;
}

bool isSectionHeader(QByteArrayView trimmed)
{
    return trimmed.startsWith('[');
}

QByteArray sectionName(QByteArrayView trimmed)
{
    QByteArrayView inner = trimmed.sliced(1);
    const qsizetype close = inner.lastIndexOf(']');
    if (close >= 0)
        inner = inner.first(close);
    return inner.toByteArray().trimmed();
}

} // namespace

IniDocument IniDocument::parse(QByteArrayView bytes)
{
    IniDocument doc;
    // A file saved by an editor that marks UTF-8 would otherwise lose its first section
    // to a header that does not start with "[". The mark is kept for writing back.
    if (bytes.startsWith(ByteOrderMark)) {
        doc.m_byteOrderMark = true;
        bytes = bytes.sliced(ByteOrderMark.size());
    }
    // A file edited by hand is written back with the line ends it has, so that only the
    // lines that changed differ.
    if (const qsizetype end = bytes.indexOf('\n'); end >= 0) {
        doc.m_lineEnd = end > 0 && bytes[end - 1] == '\r' ? QByteArrayView("\r\n") : QByteArrayView("\n");
    }
    doc.m_lastLineEnded = bytes.isEmpty() || bytes.endsWith('\n') || bytes.endsWith('\r');
    for (const QByteArray &raw : splitLines(bytes, NulByte::IsText)) {
        const QByteArray trimmed = raw.trimmed();
        if (isSectionHeader(trimmed)) {
            Section section;
            section.header = raw;
            section.name = sectionName(trimmed);
            doc.m_sections.push_back(std::move(section));
            continue;
        }
        if (doc.m_sections.empty()) {
            doc.m_preamble.push_back(raw);
            continue;
        }
        Line line;
        line.raw = raw;
        if (!trimmed.isEmpty() && !trimmed.startsWith(';')) {
            const qsizetype eq = raw.indexOf('=');
            if (eq < 0) {
                line.key = trimmed;
            } else {
                line.key = raw.first(eq).trimmed();
                line.valueStart = line.key.isEmpty() ? -1 : eq + 1;
            }
        }
        doc.m_sections.back().lines.push_back(std::move(line));
    }
    doc.reindexSections();
    return doc;
}

QByteArray IniDocument::serialize() const
{
    // One buffer of the final size: a session list of thousands of lines is written at
    // every save.
    const qsizetype endSize = m_lineEnd.size();
    qsizetype size = m_byteOrderMark ? ByteOrderMark.size() : 0;
    for (const QByteArray &line : m_preamble)
        size += line.size() + endSize;
    for (const Section &section : m_sections) {
        size += section.header.size() + endSize;
        for (const Line &line : section.lines)
            size += line.raw.size() + endSize;
    }
    QByteArray out;
    out.reserve(size);
    const auto append = [&](const QByteArray &line) { out.append(line).append(m_lineEnd); };
    if (m_byteOrderMark)
        out += ByteOrderMark;
    for (const QByteArray &line : m_preamble)
        append(line);
    for (const Section &section : m_sections) {
        append(section.header);
        for (const Line &line : section.lines)
            append(line.raw);
    }
    if (!m_lastLineEnded && out.endsWith(m_lineEnd))
        out.chop(endSize);
    return out;
}

const QHash<QByteArray, qsizetype> &IniDocument::Section::index() const
{
    if (!indexed) {
        keyIndex.clear();
        for (qsizetype i = 0; i < qsizetype(lines.size()); ++i) {
            if (lines[i].key.isEmpty())
                continue;
            const QByteArray folded = TextCompare::folded(lines[i].key);
            if (!keyIndex.contains(folded))
                keyIndex.insert(folded, i);
        }
        indexed = true;
    }
    return keyIndex;
}

void IniDocument::reindexSections()
{
    m_sectionIndex.clear();
    for (qsizetype i = 0; i < qsizetype(m_sections.size()); ++i) {
        const QByteArray folded = TextCompare::folded(m_sections[i].name);
        if (!m_sectionIndex.contains(folded))
            m_sectionIndex.insert(folded, i);
    }
}

qsizetype IniDocument::sectionIndex(QByteArrayView name) const
{
    // Section names are stored without surrounding blanks, so they are looked up that way.
    return m_sectionIndex.value(TextCompare::folded(name.trimmed()), -1);
}

const IniDocument::Section *IniDocument::findSection(QByteArrayView name) const
{
    const qsizetype i = sectionIndex(name);
    return i < 0 ? nullptr : &m_sections[i];
}

IniDocument::Section *IniDocument::findSection(QByteArrayView name)
{
    const qsizetype i = sectionIndex(name);
    return i < 0 ? nullptr : &m_sections[i];
}

QByteArray IniDocument::cookedValue(const Line &line)
{
    if (line.valueStart < 0)
        return {};
    QByteArray value = line.raw.mid(line.valueStart).trimmed();
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    if (value.size() > MaxValueLength)
        value.truncate(MaxValueLength);
    return value;
}

std::optional<QByteArray> IniDocument::value(QByteArrayView section, QByteArrayView key) const
{
    const Section *s = findSection(section);
    if (!s)
        return std::nullopt;
    const qsizetype i = s->index().value(TextCompare::folded(key), -1);
    if (i < 0 || s->lines[i].valueStart < 0)
        return std::nullopt;
    return cookedValue(s->lines[i]);
}

QList<QByteArray> IniDocument::keys(QByteArrayView section) const
{
    QList<QByteArray> names;
    const Section *s = findSection(section);
    if (!s)
        return names;
    // The names travel in one buffer, each followed by a terminator and the whole list by
    // one more; names that no longer fit are left out.
    qsizetype used = 1;
    for (const Line &line : s->lines) {
        if (line.key.isEmpty())
            continue;
        if (used + line.key.size() + 1 > MaxKeyListBytes)
            break;
        used += line.key.size() + 1;
        names.append(line.key);
    }
    return names;
}

QList<std::pair<QByteArray, QByteArray>> IniDocument::entries(QByteArrayView section) const
{
    QList<std::pair<QByteArray, QByteArray>> result;
    const Section *s = findSection(section);
    if (!s)
        return result;
    for (const Line &line : s->lines) {
        if (!line.key.isEmpty())
            result.append({line.key, cookedValue(line)});
    }
    return result;
}

bool IniDocument::hasSection(QByteArrayView section) const
{
    return findSection(section) != nullptr;
}

void IniDocument::setValue(QByteArrayView sectionView, QByteArrayView keyView, QByteArrayView valueView)
{
    const QByteArray sectionName = singleLine(sectionView).trimmed();
    const QByteArray key = singleLine(keyView).trimmed();
    const QByteArray value = storedValue(singleLine(valueView));

    Section *s = findSection(sectionName);
    if (!s)
        s = &appendSection(sectionName);

    const QByteArray folded = TextCompare::folded(key);
    const qsizetype existing = s->index().value(folded, -1);
    if (existing >= 0) {
        // Keep the spelling the file already uses for the key.
        Line &old = s->lines[existing];
        old.raw = keyValueLine(old.key, value);
        old.valueStart = old.key.size() + 1;
    } else {
        Line line;
        line.raw = keyValueLine(key, value);
        line.key = key;
        line.valueStart = key.size() + 1;
        // No key stands after the place: the index of the others holds.
        const qsizetype pos = newKeyPosition(*s);
        s->lines.insert(s->lines.begin() + pos, std::move(line));
        s->keyIndex.insert(folded, pos);
    }
    m_changed = true;
}

IniDocument::Section &IniDocument::appendSection(const QByteArray &name)
{
    // A new section starts after a blank line, so the file stays readable by people.
    if (!m_sections.empty()) {
        Section &last = m_sections.back();
        if (last.lines.empty() || !last.lines.back().raw.trimmed().isEmpty())
            last.lines.push_back(Line{});
    } else if (!m_preamble.empty() && !m_preamble.back().trimmed().isEmpty()) {
        m_preamble.push_back(QByteArray());
    }
    Section fresh;
    fresh.header = '[' + name + ']';
    fresh.name = name;
    fresh.indexed = true; // empty
    m_sections.push_back(std::move(fresh));
    reindexSections();
    return m_sections.back();
}

void IniDocument::replaceSection(QByteArrayView sectionView, const QList<std::pair<QByteArray, QByteArray>> &entries)
{
    // Every section of the name goes: one left behind would hide the new one.
    while (hasSection(sectionView))
        eraseSection(sectionView);
    if (entries.isEmpty())
        return;
    Section &s = appendSection(singleLine(sectionView).trimmed());
    s.lines.reserve(std::size_t(entries.size()));
    for (const auto &[keyText, valueText] : entries)
        s.lines.push_back(keyLine(keyText, valueText));
    s.indexed = false;
    m_changed = true;
}

IniDocument::Line IniDocument::keyLine(QByteArrayView keyText, QByteArrayView valueText)
{
    Line line;
    line.key = singleLine(keyText).trimmed();
    line.raw = keyValueLine(line.key, storedValue(singleLine(valueText)));
    line.valueStart = line.key.size() + 1;
    return line;
}

// Where a new key of the section goes: after its last line that is not blank, but before
// comments that a blank line parts from the rest, which speak of the next section.
qsizetype IniDocument::newKeyPosition(const Section &s)
{
    const auto blank = [&](qsizetype i) { return s.lines[std::size_t(i)].raw.trimmed().isEmpty(); };
    const auto comment = [&](qsizetype i) { return !blank(i) && s.lines[std::size_t(i)].key.isEmpty(); };
    qsizetype pos = qsizetype(s.lines.size());
    while (pos > 0 && blank(pos - 1))
        --pos;
    qsizetype comments = pos;
    while (comments > 0 && comment(comments - 1))
        --comments;
    if (comments < pos && comments > 0 && blank(comments - 1)) {
        pos = comments;
        while (pos > 0 && blank(pos - 1))
            --pos;
    }
    return pos;
}

void IniDocument::setEntries(QByteArrayView sectionView, const QList<std::pair<QByteArray, QByteArray>> &entries)
{
    const QByteArray name = singleLine(sectionView).trimmed();
    Section *s = findSection(name);
    if (!s) {
        if (entries.isEmpty())
            return;
        s = &appendSection(name);
    }
    // An entry the section holds already keeps its line as it is typed; a line of another
    // entry goes, and a line that names no value, which no reader takes, stays.
    std::vector<bool> held(std::size_t(entries.size()), false);
    std::vector<Line> kept;
    for (Line &line : s->lines) {
        const QByteArray value = line.key.isEmpty() ? QByteArray() : cookedValue(line);
        if (line.key.isEmpty() || value.isEmpty()) {
            kept.push_back(std::move(line));
            continue;
        }
        const QByteArray folded = TextCompare::folded(line.key);
        for (qsizetype i = 0; i < entries.size(); ++i) {
            if (!held[std::size_t(i)] && entries[i].second == value
                && TextCompare::folded(singleLine(entries[i].first).trimmed()) == folded) {
                held[std::size_t(i)] = true;
                kept.push_back(std::move(line));
                break;
            }
        }
    }
    s->lines = std::move(kept);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (held[std::size_t(i)])
            continue;
        Line line = keyLine(entries[i].first, entries[i].second);
        s->lines.insert(s->lines.begin() + newKeyPosition(*s), std::move(line));
    }
    s->keyIndex.clear();
    s->indexed = false;
    m_changed = true;
}

void IniDocument::eraseSection(QByteArrayView section)
{
    const qsizetype i = sectionIndex(section);
    if (i < 0)
        return;
    m_sections.erase(m_sections.begin() + i);
    reindexSections();
    m_changed = true;
}

// ---------------------------------------------------------------------------

IniDocument TIniFile::snapshot() const
{
    const auto bytes = loadWholeFile(m_path);
    return bytes ? IniDocument::parse(*bytes) : IniDocument();
}

QByteArray TIniFile::ReadString(QByteArrayView section, QByteArrayView key, const QByteArray &def) const
{
    return snapshot().value(section, key).value_or(def);
}

bool TIniFile::ReadSwitch(QByteArrayView section, QByteArrayView key) const
{
    return switchIsOn(ReadString(section, key, "1"));
}

QList<QByteArray> TIniFile::ReadSection(QByteArrayView section) const
{
    return snapshot().keys(section);
}

bool TIniFile::SectionExists(QByteArrayView section) const
{
    return snapshot().hasSection(section);
}

void TIniFile::WriteString(QByteArrayView section, QByteArrayView key, QByteArrayView value)
{
    Batch batch(*this);
    batch.WriteString(section, key, value);
    batch.commit();
}

void TIniFile::WriteBool(QByteArrayView section, QByteArrayView key, bool value)
{
    WriteString(section, key, value ? "1" : "0");
}

void TIniFile::EraseSection(QByteArrayView section)
{
    Batch batch(*this);
    batch.EraseSection(section);
    batch.commit();
}

TIniFile::Batch::Batch(const TIniFile &file) : m_path(file.fileName()), m_doc(file.snapshot())
{
}

void TIniFile::Batch::commit(Durability durability)
{
    if (!m_doc.isChanged())
        return;
    if (!saveWholeFile(m_path, m_doc.serialize(), durability))
        throw UserError(PlatformMessages::unableToWriteTo(m_path));
}
