/*
 * Maps Usage to and from keys in the ratingPrompt settings group. Each load reads every field
 * again, and each save writes every field and then syncs. The stored values are therefore the only
 * state RatingPrompt calls share.
 */
#include "UsageStore.h"

namespace rating {
namespace {

const QString group = QStringLiteral("ratingPrompt");

QDateTime readDate(const QSettings& settings, const QString& key)
{
    // An absent or unparsable value gives an invalid QDateTime, which callers treat as never set.
    return QDateTime::fromString(settings.value(key).toString(), Qt::ISODateWithMs);
}

void writeDate(QSettings& settings, const QString& key, const QDateTime& date)
{
    // An invalid date removes its key so a later load reads it as unset; a valid date is stored in
    // UTC with milliseconds.
    if (date.isValid())
        settings.setValue(key, date.toUTC().toString(Qt::ISODateWithMs));
    else
        settings.remove(key);
}

} // namespace

// An empty path uses the application's default settings; otherwise the settings are an INI file at
// that path.
UsageStore::UsageStore(const QString& settingsFile)
    : m_settings(settingsFile.isEmpty() ? std::make_unique<QSettings>()
                                        : std::make_unique<QSettings>(settingsFile, QSettings::IniFormat))
{
}

Usage UsageStore::load() const
{
    QSettings& settings = *m_settings;
    settings.beginGroup(group);
    Usage usage;
    usage.firstUse = readDate(settings, QStringLiteral("firstUse"));
    // A negative stored count is clamped to 0; an absent or non-numeric count reads as 0.
    usage.uses = std::max(0, settings.value(QStringLiteral("uses")).toInt());
    usage.significantUses = std::max(0, settings.value(QStringLiteral("significantUses")).toInt());
    usage.reminderRequested = readDate(settings, QStringLiteral("reminderRequested"));
    usage.declined = settings.value(QStringLiteral("declined")).toBool();
    usage.rated = settings.value(QStringLiteral("rated")).toBool();
    settings.endGroup();
    return usage;
}

void UsageStore::save(const Usage& usage)
{
    QSettings& settings = *m_settings;
    settings.beginGroup(group);
    writeDate(settings, QStringLiteral("firstUse"), usage.firstUse);
    settings.setValue(QStringLiteral("uses"), usage.uses);
    settings.setValue(QStringLiteral("significantUses"), usage.significantUses);
    writeDate(settings, QStringLiteral("reminderRequested"), usage.reminderRequested);
    settings.setValue(QStringLiteral("declined"), usage.declined);
    settings.setValue(QStringLiteral("rated"), usage.rated);
    settings.endGroup();
    settings.sync();
}

} // namespace rating
