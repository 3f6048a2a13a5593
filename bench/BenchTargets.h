#pragma once

// What the benchmarks of a run share: the engines of the local bench server (each with a
// form page /form/<n>.htm and an action /cgi-bin/add<n>.cgi), the session they submit,
// and a program directory holding both.

#include "core/data/EngineRecord.h"
#include "core/data/FileIO.h"
#include "core/data/ProgramDir.h"
#include "core/data/ScrambledList.h"
#include "core/data/SessionRecord.h"
#include "core/data/SessionStore.h"

#include <QByteArray>
#include <QDir>
#include <QList>
#include <QString>

inline QByteArray actionUrl(quint16 port, int i)
{
    return "http://127.0.0.1:" + QByteArray::number(port) + "/cgi-bin/add" + QByteArray::number(i) + ".cgi";
}

inline TSessionRecord benchSession()
{
    TSessionRecord s;
    s.name = "Bench";
    s[SessionField::Url] = "http://www.my-site.example/index.html";
    s[SessionField::Title] = "My Site & Shop";
    s[SessionField::Email] = "me@my-site.example";
    s[SessionField::Description] = "Hand-made goods, shipped worldwide.";
    s[SessionField::Catagory] = "Business";
    s[SessionField::Name] = "Jo";
    s[SessionField::Key1] = "hand made";
    s[SessionField::Key2] = "gifts";
    return s;
}

inline TEngineRecord benchEngine(quint16 port, int i)
{
    TEngineRecord r;
    r.Site_Name = "engine" + QByteArray::number(i).rightJustified(5, '0');
    r[EngineField::Site_Url] =
        "http://127.0.0.1:" + QByteArray::number(port) + "/form/" + QByteArray::number(i) + ".htm";
    r[EngineField::cgi_url] = actionUrl(port, i);
    r[EngineField::Title_Name] = "title";
    r[EngineField::Url_Name] = "url";
    r[EngineField::Email_Name] = "email";
    r[EngineField::Desc_Name] = "desc";
    r[EngineField::Catagory_Name] = "cat";
    r[EngineField::Cat_Type] = "Cat1";
    r[EngineField::Your_Name] = "name";
    r[EngineField::Hidden] = "&action=add";
    r[keywordField(1)] = "k1";
    r[keywordField(2)] = "k2";
    r[EngineField::Method] = "POST";
    return r;
}

// A program directory for a run: `engines` of them in data/data.vrk, the session "Bench",
// a category file, an empty ignore list.
inline void writeBenchProgramDir(const QString &root, quint16 port, int engines)
{
    QDir(root).mkpath(QStringLiteral("data/session"));
    QDir(root).mkpath(QStringLiteral("reports"));
    QList<QByteArray> lines;
    for (int i = 0; i < engines; ++i)
        lines << BuildEngineRecordLine(benchEngine(port, i));
    WriteScrambledList(lines, root + QStringLiteral("/data/data.vrk"));
    writeWholeFile(root + QStringLiteral("/data/catagory.vrx"), "[SubCat1]\r\nBusiness=Business+Services\r\n");
    writeWholeFile(root + QStringLiteral("/data/exclude.tmp"), "");
    TSessionStore store{ProgramDir(root)};
    store.WriteSession(benchSession());
    store.SaveList({"Bench"});
}
