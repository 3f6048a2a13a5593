#pragma once

#include "core/data/ProgramDir.h"

#include <QtGlobal>

// Turns a program directory made from the template into one that lives in the demo world
// on that port: both engine databases and the custom database "data/custom/demo.vrx"
// list the world's targets, the batch file its network, two sessions describe the
// world's bakery, the crawler has a "default" profile whose searches find the world's
// FFA pages, and the settings name the world as search service, update host and IndexNow
// endpoint.
// The settings record the port, which marks the directory as a demo one. Throws
// UserError when the directory is not a fresh one made from the template (a demo one may
// be prepared again) or a file cannot be written.
namespace DemoProgramDir {

inline constexpr const char *CustomDatabase = "data/custom/demo.vrx";
inline constexpr const char *Sessions[] = {"bakery", "bakery-cakes"};
inline constexpr const char *Section = "DemoWorld";
inline constexpr const char *PortKey = "Port";

void prepare(const ProgramDir &dir, quint16 port);

} // namespace DemoProgramDir
