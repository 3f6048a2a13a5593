#pragma once

#include "FileIO.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

// The text of an INI-style file held in memory: lines "[section]" and "key=value";
// section and key names compared without regard to case; the first section and the
// first key of a name count. Lines that are neither (blank lines, ";" comments, text
// before the first section) are kept as they are when the file is written back; a
// line without "=" inside a section is listed as a key that has no value.
class IniDocument
{
public:
    static IniDocument parse(QByteArrayView bytes);
    QByteArray serialize() const;

    // The value without surrounding blanks and one pair of enclosing quotation marks,
    // cut to MaxValueLength bytes; nothing when the section or key is missing.
    std::optional<QByteArray> value(QByteArrayView section, QByteArrayView key) const;
    // The key names of the section in file order, up to MaxKeyListBytes of names with
    // their terminators.
    QList<QByteArray> keys(QByteArrayView section) const;
    // The key=value lines of the section in file order (values as value() gives them).
    QList<std::pair<QByteArray, QByteArray>> entries(QByteArrayView section) const;
    bool hasSection(QByteArrayView section) const;

    // A value with blanks at its ends or inside a pair of quotation marks is written
    // quoted, so that value() gives it back unchanged.
    void setValue(QByteArrayView section, QByteArrayView key, QByteArrayView value);
    void eraseSection(QByteArrayView section);
    // Erases every section of the name, then writes a new one with the entries in order,
    // for keys that are distinct without regard to case: a list of thousands of keys is
    // written without looking each one up.
    void replaceSection(QByteArrayView section, const QList<std::pair<QByteArray, QByteArray>> &entries);
    // Makes the section hold exactly the entries: the lines of those it holds already
    // stay as they are typed, the lines of others go, and new ones go where a new key
    // goes; comments, blank lines and keys without a value stay where they are. A missing
    // section is added.
    void setEntries(QByteArrayView section, const QList<std::pair<QByteArray, QByteArray>> &entries);

    bool isChanged() const { return m_changed; }

    static constexpr qsizetype MaxValueLength = 1023;
    static constexpr qsizetype MaxKeyListBytes = 8192;

private:
    struct Line
    {
        QByteArray raw;
        QByteArray key; // empty for blank lines and comments
        qsizetype valueStart = -1; // offset of the text after "=", -1 for a key without value
    };
    struct Section
    {
        QByteArray header;
        QByteArray name;
        std::vector<Line> lines;
        // Folded key -> first line holding it; built when a key is first looked up, since
        // most files are read for a list or a few keys.
        mutable QHash<QByteArray, qsizetype> keyIndex;
        mutable bool indexed = false;
        const QHash<QByteArray, qsizetype> &index() const;
    };

    qsizetype sectionIndex(QByteArrayView name) const;
    const Section *findSection(QByteArrayView name) const;
    Section *findSection(QByteArrayView name);
    void reindexSections();
    Section &appendSection(const QByteArray &name);
    static QByteArray cookedValue(const Line &line);
    static qsizetype newKeyPosition(const Section &section);
    static Line keyLine(QByteArrayView key, QByteArrayView value);

    static constexpr QByteArrayView ByteOrderMark = "\xEF\xBB\xBF";

    bool m_byteOrderMark = false;
    QByteArrayView m_lineEnd = "\r\n"; // a new file's, as the platform's profile files
    bool m_lastLineEnded = true;
    std::vector<QByteArray> m_preamble;
    std::vector<Section> m_sections;
    QHash<QByteArray, qsizetype> m_sectionIndex; // folded name -> first section of that name
    bool m_changed = false;
};

// An INI-style data file (sessions, category file, batch file, settings). Every
// operation reads the file and, when it changes something, writes it back whole;
// nothing is cached. A missing file, section or key reads as the default. A refused
// write throws UserError "Unable to write to <path>".
//
// Batch performs many changes on one read and one write, and gives the same file as
// the same operations done one by one.
class TIniFile
{
public:
    explicit TIniFile(QString path) : m_path(std::move(path)) { }

    const QString &fileName() const { return m_path; }

    QByteArray ReadString(QByteArrayView section, QByteArrayView key, const QByteArray &def = {}) const;
    // A setting that is on unless it says "0"; a missing key is on.
    bool ReadSwitch(QByteArrayView section, QByteArrayView key) const;
    static bool switchIsOn(QByteArrayView value) { return value.trimmed() != "0"; }
    QList<QByteArray> ReadSection(QByteArrayView section) const;
    bool SectionExists(QByteArrayView section) const;

    // Each write reads the file and, when anything changed, replaces it whole. Throws
    // UserError "Unable to write to <path>" when the file cannot be replaced; the file is
    // then as it was.
    void WriteString(QByteArrayView section, QByteArrayView key, QByteArrayView value);
    void WriteBool(QByteArrayView section, QByteArrayView key, bool value);
    void EraseSection(QByteArrayView section);

    class Batch
    {
    public:
        explicit Batch(const TIniFile &file);
        IniDocument &document() { return m_doc; }
        const IniDocument &document() const { return m_doc; }
        void WriteString(QByteArrayView section, QByteArrayView key, QByteArrayView value)
        {
            m_doc.setValue(section, key, value);
        }
        void EraseSection(QByteArrayView section) { m_doc.eraseSection(section); }
        void ReplaceSection(QByteArrayView section, const QList<std::pair<QByteArray, QByteArray>> &entries)
        {
            m_doc.replaceSection(section, entries);
        }
        // Writes the file once, when anything changed. Throws UserError "Unable to write
        // to <path>" when the file cannot be replaced; the file is then as it was.
        void commit(Durability durability = Durability::Synced);

    private:
        QString m_path;
        IniDocument m_doc;
    };

    // The whole file read once, for many lookups.
    IniDocument snapshot() const;

private:
    QString m_path;
};
