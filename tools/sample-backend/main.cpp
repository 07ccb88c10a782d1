// yestermap-sample-backend: serves the sample archive on 127.0.0.1 until SIGTERM or SIGINT.
// Prints exactly one line to stdout, "listening on http://127.0.0.1:<port>", once bound.

#include "base/FileSizeSignal.h"
#include "samplebackend/ArchiveRoutes.h"
#include "samplebackend/CloudRoutes.h"
#include "samplebackend/Dataset.h"
#include "samplebackend/ImageRoutes.h"
#include "samplebackend/Options.h"
#include "samplebackend/PlaceRoutes.h"
#include "samplebackend/Server.h"
#include "samplebackend/VectorMapRoutes.h"

#include <QGuiApplication>

#include <csignal>
#include <cstdio>
#include <pthread.h>
#include <thread>

using namespace samplebackend;

namespace {

sigset_t terminationSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    return set;
}

// Serves on this thread; a second thread waits for SIGTERM/SIGINT (blocked everywhere
// else) and stops the server.
int serveUntilSignalled(Server& server)
{
    const sigset_t termination = terminationSignals();
    std::thread waiter([&server, termination] {
        int signal = 0;
        sigwait(&termination, &signal);
        server.stop();
    });
    const bool served = server.run();
    // When serving ended on its own, wake the waiter.
    pthread_kill(waiter.native_handle(), SIGTERM);
    waiter.join();
    if (!served) {
        std::fprintf(stderr, "sample backend: serving failed\n");
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Before any thread starts, so that every thread inherits the mask.
    const sigset_t termination = terminationSignals();
    pthread_sigmask(SIG_BLOCK, &termination, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    // A file-size limit makes writing the --store file fail instead of ending the process.
    base::ignoreFileSizeSignal();

    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const auto options = Options::parse(arguments);
    if (!options) {
        std::fprintf(stderr, "sample backend: %s (see --help)\n", qPrintable(options.error().localizedDescription()));
        return 2;
    }
    if (options->help) {
        std::fputs(qPrintable(Options::usage()), stdout);
        return 0;
    }

    // Pictures are drawn with QPainter, which needs a GUI application for its fonts.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1; // our options are not Qt's
    QGuiApplication app(qtArgc, argv);

    const Dataset dataset(options->photoCount);
    Server server;
    registerArchiveRoutes(server, dataset, {.delay = options->apiDelay});
    registerImageRoutes(server, dataset);
    registerPlaceRoutes(server, {options->apiKey});
    registerVectorMapRoutes(server);
    if (!registerCloudRoutes(server, dataset, {options->projectId, options->apiKey, options->storeFile}))
        return 1;

    if (server.bind(options->port) < 0) {
        std::fprintf(stderr, "sample backend: cannot listen on 127.0.0.1:%d\n", options->port);
        return 1;
    }
    std::printf("listening on %s\n", server.baseUrl().c_str());
    std::fflush(stdout);
    return serveUntilSignalled(server);
}
