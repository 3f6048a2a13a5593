/*
 * Names the program's files and folders as compile-time UTF-16 constants. They are relative paths
 * with forward slashes, so a caller has to join them to the program directory before using them.
 */
#pragma once

#include <QStringView>

// The fixed files and folders below the program directory.
namespace DataPaths {
inline constexpr QStringView Settings = u"rkd.ini";
// A folder's name is spelled out again in the paths below it, as in "help/help.htm", so renaming
// one means changing each of those constants too.
inline constexpr QStringView HelpFolder = u"help";
inline constexpr QStringView HelpStartPage = u"help/help.htm";
inline constexpr QStringView MetaHelpPage = u"help/meta.htm";
inline constexpr QStringView ClassifiedsDatabase = u"data/data.vrk";
inline constexpr QStringView SearchEngineDatabase = u"data/engines.vrk";
inline constexpr QStringView CustomDatabaseFolder = u"data/custom";
inline constexpr QStringView SessionFolder = u"data/session";
inline constexpr QStringView SessionList = u"data/session/session.vrx";
inline constexpr QStringView ReportsFolder = u"reports";
inline constexpr QStringView CategoryFile = u"data/catagory.vrx";
inline constexpr QStringView BatchFile = u"data/batch.vrx";
inline constexpr QStringView AboutPicture = u"hmplogo.bmp";
inline constexpr QStringView Icon = u"hmpico.ico";
inline constexpr QStringView ExcludeFile = u"data/exclude.tmp";
inline constexpr QStringView QueryProfiles = u"setting.set";
inline constexpr QStringView MetaFolder = u"data/meta";
inline constexpr QStringView MetaList = u"data/meta/meta.vrx";
inline constexpr QStringView HtmlFolder = u"data/html";
} // namespace DataPaths
