// A program that saves photos into an album of the library under the folder it is given, one
// after another until it is killed, and writes "saved <id>" once each save has completed. The
// album tests kill it at random moments.

#include "photos/PhotoLibrary.h"

#include <QCoreApplication>
#include <QImage>

#include <cstdio>
#include <future>

namespace {

template <class T, class Start>
base::Result<T> wait(Start start)
{
    std::promise<base::Result<T>> promise;
    start([&](base::Result<T> result) { promise.set_value(std::move(result)); });
    return promise.get_future().get();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <library folder>\n", argv[0]);
        return 2;
    }
    photos::PhotoLibrary library(QString::fromLocal8Bit(argv[1]));
    const QString title = QStringLiteral("Saves");
    QList<photos::Album> albums = library.fetchAlbums(title);
    if (albums.isEmpty()) {
        const auto created = wait<photos::Album>([&](auto done) { library.createAlbum(title, done); });
        if (!created)
            return 1;
        albums.append(*created);
    }
    QImage image(1600, 1200, QImage::Format_RGB32);
    for (int n = 0;; ++n) {
        image.fill(QColor::fromHsv(n * 37 % 360, 200, 200));
        const auto saved = wait<photos::Asset>(
            [&](auto done) { library.addImage(image, {}, albums.first(), photos::AlbumPosition::front, done); });
        if (!saved)
            return 1;
        std::printf("saved %s\n", qPrintable(saved->identifier));
        std::fflush(stdout);
    }
}
