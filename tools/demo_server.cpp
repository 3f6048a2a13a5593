// orvane-demo-server [--port N] [--program-dir DIR]
//   Serves the demo world on 127.0.0.1:N (48080 unless told) until it is ended, and
//   prints a line for every submission that arrives. With a program directory, its
//   IndexNow key files are served at the root, as the bakery's site publishes its key, and
//   https is served on the same port with the directory's certificate.
// orvane-demo-server --prepare DIR [--port N]
//   Turns the program directory DIR, freshly made from the template, into one that lives
//   in the demo world on that port.

#include "core/data/UserError.h"
#include "core/indexing/IndexNowSettings.h"
#include "localweb/DemoProgramDir.h"
#include "localweb/DemoWorld.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <optional>

namespace {

constexpr quint16 DefaultPort = 48080;

int usage()
{
    std::fprintf(stderr, "usage: orvane-demo-server [--port N] [--program-dir DIR]\n"
                         "       orvane-demo-server --prepare DIR [--port N]\n");
    return 2;
}

void print(const QByteArray &line)
{
    std::fwrite(line.constData(), 1, std::size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    quint16 port = DefaultPort;
    std::optional<QString> prepareDir;
    QString programDir;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (i + 1 >= args.size())
            return usage();
        if (args[i] == u"--port") {
            bool ok = false;
            const uint n = args[++i].toUInt(&ok);
            if (!ok || n == 0 || n > 65535) {
                std::fprintf(stderr, "orvane-demo-server: the port must be a number from 1 to 65535\n");
                return 2;
            }
            port = quint16(n);
        } else if (args[i] == u"--program-dir" && !args[i + 1].isEmpty()) {
            programDir = args[++i];
        } else if (args[i] == u"--prepare" && !args[i + 1].isEmpty()) {
            prepareDir = args[++i];
        } else {
            return usage();
        }
    }

    if (prepareDir) {
        try {
            DemoProgramDir::prepare(ProgramDir(*prepareDir), port);
        } catch (const UserError &e) {
            std::fprintf(stderr, "orvane-demo-server: %s\n", e.message().toLocal8Bit().constData());
            return 1;
        }
        return 0;
    }

    DemoWorld world;
    bool secure = false;
    if (!programDir.isEmpty()) {
        world.setKeyFolder(ProgramDir(programDir).path(IndexNowSettings::Folder));
        try {
            secure = DemoProgramDir::serveTls(world, ProgramDir(programDir));
        } catch (const UserError &e) {
            std::fprintf(stderr, "orvane-demo-server: %s\n", e.message().toLocal8Bit().constData());
            return 1;
        }
        // A directory prepared before demo directories had a certificate still works.
        if (!secure)
            std::fprintf(stderr, "orvane-demo-server: %s has no %s: serving plain http only\n",
                         programDir.toLocal8Bit().constData(), DemoProgramDir::CertificateFile);
    }
    if (!world.listen(port)) {
        std::fprintf(stderr, "orvane-demo-server: cannot listen on 127.0.0.1:%u: %s\n", unsigned(port),
                     world.errorString().toLocal8Bit().constData());
        return 1;
    }
    QObject::connect(&world, &DemoWorld::submissionArrived, [](const DemoWorld::Submission &s) {
        print(s.at.toString(Qt::ISODate).toUtf8() + "  " + s.method + "  " + s.target + "  " + s.data);
    });
    print("Orvane demo world on " + world.origin() + "/" + (secure ? " (and https on the same port)" : "")
          + " ; what arrives is listed here and at " + world.origin() + "/submissions");
    return app.exec();
}
