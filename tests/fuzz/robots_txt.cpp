// A site's robots.txt and the addresses asked of it: robots.txt itself is always allowed,
// and a path written for comparing holds only bytes a request line can.

#include "FuzzCheck.h"
#include "core/net/RobotsTxt.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input input(data, size);
    // The first parts are paths to ask, the rest is the file.
    QList<QByteArray> paths;
    for (int i = 0; i < 3; ++i)
        paths << input.part();
    const RobotsTxt robots = RobotsTxt::parse(input.rest());
    FUZZ_CHECK(!robots.allowsNothing());
    FUZZ_CHECK(robots.allows("/robots.txt"));
    for (const QByteArray &path : std::as_const(paths)) {
        const QByteArray normalized = RobotsTxt::normalized(path);
        for (const char c : normalized)
            FUZZ_CHECK(quint8(c) > 0x20 && quint8(c) < 0x7F);
        robots.allows(path);
    }
    return 0;
}
