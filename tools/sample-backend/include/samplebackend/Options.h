#pragma once

#include "base/Result.h"

#include <QString>
#include <QStringList>

#include <chrono>

namespace samplebackend {

// Command-line settings of the sample backend.
struct Options {
    static constexpr int maxPhotoCount = 2'000'000;

    int port = 0;                             // --port N (0: a free port)
    int photoCount = 30000;                   // --photos N
    std::chrono::milliseconds apiDelay{0};    // --delay-ms N
    bool help = false;                        // --help
    QString projectId = QStringLiteral("yestermap-dev"); // --project ID (cloud routes)
    QString apiKey;                           // --api-key KEY (cloud and place routes; empty: any key)
    QString storeFile;                        // --store FILE (cloud documents; empty: memory only)

    // `arguments` includes the program name first. The error's text says what is wrong.
    static base::Result<Options> parse(const QStringList& arguments);
    static QString usage();
};

} // namespace samplebackend
