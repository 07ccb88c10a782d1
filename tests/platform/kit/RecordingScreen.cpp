/*
 * Each appearance override calls the ViewController base first, then appends "name call" to the
 * shared log through note, so the log keeps the order of calls across every screen writing into
 * it.
 */
#include "RecordingScreen.h"

namespace kittest {

RecordingScreen::RecordingScreen(QString name, QStringList& log, QObject* parent)
    : kit::ViewController(parent)
    , m_name(std::move(name))
    , m_log(log)
{
}

void RecordingScreen::viewWillAppear(bool animated)
{
    kit::ViewController::viewWillAppear(animated);
    note("will appear");
}

void RecordingScreen::viewDidAppear(bool animated)
{
    kit::ViewController::viewDidAppear(animated);
    note("did appear");
}

void RecordingScreen::viewWillDisappear(bool animated)
{
    kit::ViewController::viewWillDisappear(animated);
    note("will disappear");
}

void RecordingScreen::viewDidDisappear(bool animated)
{
    kit::ViewController::viewDidDisappear(animated);
    note("did disappear");
}

void RecordingScreen::note(const char* call) { m_log << m_name + QLatin1Char(' ') + QLatin1String(call); }

} // namespace kittest
