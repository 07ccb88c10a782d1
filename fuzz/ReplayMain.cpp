// The main of a fuzz target in ordinary builds: feeds the target every file of its seed corpus
// and a fixed number of deterministic variants of each, so the test suite runs each target
// on its corpus without libFuzzer. A crash, a sanitizer report or a failed property names the
// input on standard error and leaves its bytes in "failing-input" in the working folder.
//
// Usage: <target> [--mutations N] <corpus file or folder>...
// To rerun a failure alone: <target> --mutations 0 failing-input

#include "FuzzTarget.h"
#include "Mutator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

struct Seed {
    QString name;
    QByteArray bytes;
};

// What is running now, for the crash handler (which may only make async-signal-safe calls).
char g_label[512];
const char* volatile g_input = nullptr;
volatile std::size_t g_inputSize = 0;

extern "C" void reportCrash(int signal)
{
    const auto write = [](int fd, const char* text, std::size_t size) {
        while (size > 0) {
            const ssize_t written = ::write(fd, text, size);
            if (written <= 0)
                return;
            text += written;
            size -= std::size_t(written);
        }
    };
    constexpr char kPrefix[] = "\nfuzz replay: crashed on ";
    write(STDERR_FILENO, kPrefix, sizeof kPrefix - 1);
    write(STDERR_FILENO, g_label, std::strlen(g_label));
    write(STDERR_FILENO, "\n", 1);
    const int fd = ::open("failing-input", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
        write(fd, g_input, g_inputSize);
        ::close(fd);
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void run(const QByteArray& input, const QString& label)
{
    std::snprintf(g_label, sizeof g_label, "%s", qPrintable(label));
    g_input = input.constData();
    g_inputSize = std::size_t(input.size());
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.constData()), std::size_t(input.size()));
}

// The files named, and those directly inside the folders named, in name order.
bool readSeeds(const QStringList& paths, QList<Seed>& seeds)
{
    for (const QString& path : paths) {
        QStringList files;
        if (QFileInfo(path).isDir()) {
            const QDir dir(path);
            for (const QString& name : dir.entryList(QDir::Files, QDir::Name))
                files.append(dir.filePath(name));
        } else {
            files.append(path);
        }
        for (const QString& file : files) {
            QFile in(file);
            if (!in.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "fuzz replay: cannot read %s\n", qPrintable(file));
                return false;
            }
            seeds.append({QFileInfo(file).fileName(), in.readAll()});
        }
    }
    return true;
}

// A fixed seed for each corpus file: the variants are the same on every run and machine.
std::uint64_t seedOf(const QString& name)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : name.toUtf8())
        hash = (hash ^ std::uint8_t(c)) * 1099511628211ull;
    return hash;
}

} // namespace

int main(int argc, char** argv)
{
    LLVMFuzzerInitialize(&argc, &argv);

    int mutations = 300;
    QStringList paths;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--mutations") == 0 && i + 1 < argc)
            mutations = std::atoi(argv[++i]);
        else
            paths.append(QString::fromLocal8Bit(argv[i]));
    }
    QList<Seed> seeds;
    if (!readSeeds(paths, seeds))
        return 2;
    if (seeds.isEmpty()) {
        std::fprintf(stderr, "usage: %s [--mutations N] <corpus file or folder>...\n", argv[0]);
        return 2;
    }

    for (const int signal : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL})
        std::signal(signal, reportCrash);

    for (const Seed& seed : seeds)
        run(seed.bytes, seed.name);
    for (qsizetype i = 0; i < seeds.size(); ++i) {
        fuzz::Mutator mutator(seedOf(seeds[i].name));
        for (int k = 0; k < mutations; ++k) {
            const QByteArray variant = mutator.mutate(seeds[i].bytes, seeds[(i + 1 + k) % seeds.size()].bytes);
            run(variant, QStringLiteral("%1, variant %2").arg(seeds[i].name).arg(k));
        }
    }
    std::printf("fuzz replay: %lld inputs from %lld seeds, no failure\n", qint64(seeds.size()) * (1 + mutations),
                qint64(seeds.size()));
    return 0;
}
