/*
 * Decides when to ask the user for a rating and records the answer in a UsageStore, which is
 * loaded and saved whole on every call. appLaunched and significantUseOccurred feed the counters.
 * checkAndShowPrompt tests them through conditionsMet and, if they pass, presents a
 * PromptController. The controller's choice goes to rate, remindLater or decline, and each of
 * these writes its answer back to the store.
 */
#include "rating/RatingPrompt.h"

#include "PromptController.h"
#include "UsageStore.h"

#include "dispatch/ThreadChecks.h"

#include <QDesktopServices>

#include <limits>

namespace rating {
namespace {

constexpr qint64 secondsPerDay = 24 * 60 * 60;

bool atLeastDays(const QDateTime& since, const QDateTime& now, int days)
{
    return since.isValid() && since.secsTo(now) >= qint64(days) * secondsPerDay;
}

int saturatingAdd(int value, int add)
{
    // Clamps at the int maximum instead of wrapping. Callers only pass a positive add, so the
    // subtraction cannot overflow.
    return value > std::numeric_limits<int>::max() - add ? std::numeric_limits<int>::max() : value + add;
}

} // namespace

RatingPrompt::RatingPrompt(Configuration configuration, Environment environment)
    : m_configuration(configuration)
    , m_environment(std::move(environment))
    , m_store(std::make_unique<UsageStore>(m_environment.settingsFile))
{
    // Callers may inject now and openUrl; by default they use the UTC clock and the desktop URL
    // handler.
    if (!m_environment.now)
        m_environment.now = [] { return QDateTime::currentDateTimeUtc(); };
    if (!m_environment.openUrl)
        m_environment.openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

RatingPrompt::~RatingPrompt()
{
    if (m_prompt)
        m_prompt->dismiss(false);
}

Usage RatingPrompt::usage() const { return m_store->load(); }

void RatingPrompt::appLaunched()
{
    YM_ASSERT_MAIN_THREAD();
    Usage usage = m_store->load();
    // The first launch or significant use sets firstUse, and conditionsMet counts days from it;
    // later calls leave it unchanged.
    if (!usage.firstUse.isValid())
        usage.firstUse = m_environment.now();
    usage.uses = saturatingAdd(usage.uses, 1);
    m_store->save(usage);
}

void RatingPrompt::significantUseOccurred(int weight)
{
    YM_ASSERT_MAIN_THREAD();
    // Zero and negative weights are ignored, which also keeps saturatingAdd's precondition.
    if (weight <= 0)
        return;
    Usage usage = m_store->load();
    if (!usage.firstUse.isValid())
        usage.firstUse = m_environment.now();
    usage.significantUses = saturatingAdd(usage.significantUses, weight);
    m_store->save(usage);
}

bool RatingPrompt::conditionsMet() const
{
    const Usage usage = m_store->load();
    // Once a rating or a refusal is stored, the prompt is never offered again.
    if (usage.rated || usage.declined)
        return false;
    const QDateTime now = m_environment.now();
    // A pending reminder blocks the prompt until daysBeforeReminding days have passed since it was
    // asked. For example, with 3 days, a reminder asked on day 10 holds until day 13.
    if (usage.reminderRequested.isValid() && !atLeastDays(usage.reminderRequested, now, m_configuration.daysBeforeReminding))
        return false;
    const bool days = atLeastDays(usage.firstUse, now, m_configuration.daysUntilPrompt);
    const bool uses = usage.uses >= m_configuration.usesUntilPrompt;
    const bool significant = usage.significantUses >= m_configuration.significantUsesUntilPrompt;
    // In any mode one threshold is enough; otherwise all three must hold. For example, 5 uses and
    // enough days but 0 of 3 significant uses fails.
    return m_configuration.conditionMode == ConditionMode::any ? (days || uses || significant) : (days && uses && significant);
}

bool RatingPrompt::checkAndShowPrompt(kit::ViewController* host)
{
    YM_ASSERT_MAIN_THREAD();
    // Returns false while a prompt is already set, so each RatingPrompt shows at most one.
    if (!host || m_prompt || !conditionsMet())
        return false;
    // Walks to the top of the presentation chain so the prompt appears above anything already
    // presented.
    while (host->presentedViewController())
        host = host->presentedViewController();
    auto* prompt = new detail::PromptController(m_configuration.showsLaterButton, [this](detail::Choice choice) {
        switch (choice) {
        case detail::Choice::rate:
            rate();
            break;
        case detail::Choice::later:
            remindLater();
            break;
        case detail::Choice::decline:
            decline();
            break;
        }
    });
    m_prompt = prompt;
    host->present(prompt, false);
    return true;
}

kit::ViewController* RatingPrompt::promptController() const { return m_prompt; }

void RatingPrompt::rate()
{
    Usage usage = m_store->load();
    // The rated flag is saved before the address is opened, so the prompt stays off even if
    // opening fails.
    usage.rated = true;
    m_store->save(usage);
    // An injected rateAddress overrides the built-in one. Either passes through webAddress, and an
    // empty result opens nothing.
    if (const QUrl address = webAddress(m_environment.rateAddress.value_or(rateAddress())); !address.isEmpty())
        m_environment.openUrl(address);
}

void RatingPrompt::remindLater()
{
    Usage usage = m_store->load();
    usage.reminderRequested = m_environment.now();
    m_store->save(usage);
}

void RatingPrompt::decline()
{
    Usage usage = m_store->load();
    usage.declined = true;
    m_store->save(usage);
}

} // namespace rating
