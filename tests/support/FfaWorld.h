#pragma once

#include "support/ProgramDirFixture.h"
#include "localweb/LocalHttpServer.h"

// A search service and one FFA page on the test server, and settings that name the
// service: what a crawl needs to find one engine, whether the crawler window or orvane-cli
// starts it. Any other page answers with a page that holds nothing.
void serveFfaWorld(LocalHttpServer &server, const ProgramDirFixture &fx);
