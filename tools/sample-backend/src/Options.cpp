/*
 * Turns command-line arguments into Options. One shared option set feeds both parse and usage,
 * numbers are checked against their ranges, and the first problem becomes an error naming the
 * option. Stray positional arguments and an empty project id are refused. The API key and store
 * file stay empty when not given.
 */
#include "samplebackend/Options.h"

#include <QCommandLineParser>
#include <QRegularExpression>

namespace samplebackend {

namespace {

base::Error invalid(const QString& text)
{
    return base::Error("samplebackend.options", 1, text);
}

base::Result<int> readNumber(const QCommandLineParser& parser, const QString& name, int low, int high)
{
    bool ok = false;
    const QString text = parser.value(name);
    const int value = text.toInt(&ok);
    // toInt fails on empty or non-numeric text, so "--port abc" and "--port 70000" get the same
    // range message.
    if (!ok || value < low || value > high)
        return base::failure(invalid(QString("--%1 needs a whole number from %2 to %3, not \"%4\"").arg(name).arg(low).arg(high).arg(text)));
    return value;
}

void addOptions(QCommandLineParser& parser)
{
    parser.addOption({"port", "Port on 127.0.0.1 to listen on; 0 picks a free one (default 0).", "N", "0"});
    parser.addOption({"photos", "Number of generated archive photos (default 30000).", "N", "30000"});
    parser.addOption({"delay-ms", "Answer every /api2 request after N milliseconds (default 0).", "N", "0"});
    parser.addOption({"project", "Cloud project id the cloud routes answer for (default yestermap-dev).", "ID", "yestermap-dev"});
    // Has no default, so an omitted key stays empty, which the place routes treat as accepting any
    // key.
    parser.addOption({"api-key", "API key the document, push, place and geocoding routes require (default: any).", "KEY"});
    parser.addOption({"store", "Keep cloud documents in this JSON file too (default: memory only).", "FILE"});
    parser.addOption({"help", "Show this help."});
}

} // namespace

base::Result<Options> Options::parse(const QStringList& arguments)
{
    QCommandLineParser parser;
    addOptions(parser);
    if (!parser.parse(arguments))
        return base::failure(invalid(parser.errorText()));
    if (!parser.positionalArguments().isEmpty())
        return base::failure(invalid(QString("unexpected argument \"%1\"").arg(parser.positionalArguments().first())));
    Options options;
    // Help is recorded, but every other value is still checked, so "--help --port x" fails.
    options.help = parser.isSet("help");
    auto port = readNumber(parser, "port", 0, 65535);
    if (!port)
        return base::failure(port.error());
    auto photos = readNumber(parser, "photos", 0, maxPhotoCount);
    if (!photos)
        return base::failure(photos.error());
    // The delay is capped at ten minutes.
    auto delay = readNumber(parser, "delay-ms", 0, 600'000);
    if (!delay)
        return base::failure(delay.error());
    options.port = *port;
    options.photoCount = *photos;
    options.apiDelay = std::chrono::milliseconds(*delay);
    options.projectId = parser.value("project");
    options.apiKey = parser.value("api-key");
    options.storeFile = parser.value("store");
    if (options.projectId.isEmpty())
        return base::failure(invalid("--project needs a project id"));
    return options;
}

QString Options::usage()
{
    QCommandLineParser parser;
    parser.setApplicationDescription("Yestermap sample backend: a local stand-in for the photo archive.");
    addOptions(parser);
    QString text = parser.helpText();
    // The parser names the running program only once an application object exists.
    text.replace(QRegularExpression("^Usage: \\S+"), "Usage: yestermap-sample-backend");
    return text;
}

} // namespace samplebackend
