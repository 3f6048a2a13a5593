// make-icons SVG OUTDIR NAME SIZE...
// Renders the SVG into OUTDIR/SIZE/NAME as a square PNG of each size, for the icon theme.

#include <QGuiApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    // With the program name dropped, args[0] to args[2] are SVG, OUTDIR and NAME, and sizes start
    // at args[3], hence the minimum of four.
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: make-icons SVG OUTDIR NAME SIZE...\n");
        return 2;
    }
    QSvgRenderer svg(args[0]);
    if (!svg.isValid()) {
        std::fprintf(stderr, "make-icons: cannot read %s\n", qPrintable(args[0]));
        return 1;
    }
    for (const QString &sizeText : args.mid(3)) {
        // Text that is no number gives 0, hence a null image, which fails at the save below.
        const int size = sizeText.toInt();
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised pixels.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        svg.render(&painter);
        // Painting must finish before the image is saved.
        painter.end();
        const QString folder = args[1] + u'/' + sizeText;
        // "PNG" is explicit, so NAME's suffix doesn't choose the format.
        if (!QDir().mkpath(folder) || !image.save(folder + u'/' + args[2], "PNG")) {
            std::fprintf(stderr, "make-icons: cannot write %s\n", qPrintable(folder));
            return 1;
        }
    }
    return 0;
}
