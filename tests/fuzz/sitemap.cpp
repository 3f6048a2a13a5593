// A sitemap or a sitemap index as a site publishes it, with the files an index names
// beside it: it is read or refused with a message, and an index reads no file outside its
// folder, even through a link that leads out.

#include "FuzzCheck.h"
#include "core/data/FileIO.h"
#include "core/data/UserError.h"
#include "core/indexing/Sitemap.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

namespace {

// A page no input can name: made anew for every run of the target.
const QByteArray Outside = "http://outside.example/" + QByteArray::number(QRandomGenerator::system()->generate64(), 36);

struct Folder
{
    QTemporaryDir root;
    QString site;

    Folder() : site(root.path() + QStringLiteral("/site"))
    {
        QDir().mkpath(site);
        const QByteArray sitemap =
            "<?xml version=\"1.0\"?><urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">"
            "<url><loc>"
            + Outside + "</loc></url></urlset>";
        writeWholeFile(root.path() + QStringLiteral("/outside.xml"), sitemap);
        QFile::link(root.path() + QStringLiteral("/outside.xml"), site + QStringLiteral("/link.xml"));
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Folder folder;
    fuzz::Input input(data, size);
    // The parts: the sitemap, then the files s1.xml and s2.xml beside it.
    const QByteArray sitemap = input.part();
    writeWholeFile(folder.site + QStringLiteral("/s1.xml"), input.part());
    writeWholeFile(folder.site + QStringLiteral("/s2.xml"), input.rest());
    const QString path = folder.site + QStringLiteral("/sitemap.xml");
    writeWholeFile(path, sitemap);
    try {
        for (const Sitemap::Page &page : Sitemap::readPages(path))
            FUZZ_CHECK(page.address != Outside);
    } catch (const UserError &) {
    }
    return 0;
}
