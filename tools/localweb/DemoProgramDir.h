#pragma once

#include "core/data/ProgramDir.h"

#include <QtGlobal>

class DemoWorld;

// Turns a program directory made from the template into one that lives in the demo world
// on that port: both engine databases and the custom database "data/custom/demo.vrx"
// list the world's targets, the batch file its network, two sessions describe the
// world's bakery, the crawler has a "default" profile whose searches find the world's
// FFA pages, and the settings name the world as search service, update host and IndexNow
// endpoint. The world's https certificate and its key are made for the directory, and its
// settings trust that certificate.
// The settings record the port, which marks the directory as a demo one. Throws
// UserError when the directory is not a fresh one made from the template (a demo one may
// be prepared again) or a file cannot be written.
namespace DemoProgramDir {

inline constexpr const char *CustomDatabase = "data/custom/demo.vrx";
inline constexpr const char *Sessions[] = {"bakery", "bakery-cakes"};
inline constexpr const char *Section = "DemoWorld";
inline constexpr const char *PortKey = "Port";
inline constexpr const char *CertificateFile = "demo-world.pem";
inline constexpr const char *KeyFile = "demo-world.key"; // readable by its owner only

void prepare(const ProgramDir &dir, quint16 port);

// Has the world serve https with the certificate of the prepared directory; false when the
// directory was prepared before demo directories had one. Throws UserError when its
// certificate or key cannot be read.
bool serveTls(DemoWorld &world, const ProgramDir &dir);

} // namespace DemoProgramDir
