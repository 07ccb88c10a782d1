#include "MapTestSupport.h"

#include "map/StyleLoader.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>

namespace maptest {

std::shared_ptr<const map::Style> builtinStyle()
{
    static const auto style = [] {
        auto loaded = map::loadStyle(map::kBuiltinStyleAddress);
        EXPECT_TRUE(loaded.has_value());
        return std::make_shared<const map::Style>(loaded ? std::move(*loaded) : map::Style::fallback());
    }();
    return style;
}

bool near(QColor actual, QColor expected, int tolerance)
{
    return std::abs(actual.red() - expected.red()) <= tolerance && std::abs(actual.green() - expected.green()) <= tolerance
        && std::abs(actual.blue() - expected.blue()) <= tolerance && std::abs(actual.alpha() - expected.alpha()) <= tolerance;
}

std::string describe(QColor colour)
{
    return colour.name(QColor::HexArgb).toStdString();
}

QByteArray encodedImage(QColor colour, QSize size, const char* format)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return data;
}

namespace {

std::atomic<LogCapture*> currentCapture = nullptr;

} // namespace

LogCapture::LogCapture()
{
    currentCapture = this;
    m_previous = qInstallMessageHandler(&LogCapture::handle);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(m_previous);
    currentCapture = nullptr;
}

int LogCapture::count(const QString& text) const
{
    std::lock_guard lock(m_mutex);
    return int(std::ranges::count_if(m_lines, [&](const QString& line) { return line.contains(text); }));
}

int LogCapture::countOffMainThread(const QString& text) const
{
    std::lock_guard lock(m_mutex);
    return int(std::ranges::count_if(m_offMainThread, [&](const QString& line) { return line.contains(text); }));
}

QStringList LogCapture::lines() const
{
    std::lock_guard lock(m_mutex);
    return m_lines;
}

void LogCapture::handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    LogCapture* capture = currentCapture;
    if (capture && type == QtWarningMsg) {
        std::lock_guard lock(capture->m_mutex);
        capture->m_lines.append(message);
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            capture->m_offMainThread.append(message);
    }
    if (capture && capture->m_previous)
        capture->m_previous(type, context, message);
}

} // namespace maptest
