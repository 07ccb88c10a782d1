#pragma once

#include "samplebackend/ArchivePhoto.h"

#include <QByteArray>
#include <QImage>
#include <QSize>

namespace samplebackend {

enum class ImageKind {
    full,    // /_p/a/<file>
    preview, // /_p/h/<file>
};

// Draws a made-up old photograph for an archive photo: a sepia street scene with grain,
// scratches and a vignette, carrying the photo's years, title and direction. The same
// photo and size always give the same picture. Needs a QGuiApplication (for fonts).
class ImageRenderer {
public:
    static QSize size(ImageKind kind);

    static QImage render(const ArchivePhoto& photo, QSize size);
    // JPEG bytes of `image`; empty when encoding fails.
    static QByteArray toJpeg(const QImage& image, int quality = 85);
};

} // namespace samplebackend
