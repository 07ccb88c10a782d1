#pragma once

#include "kit/ViewController.h"

#include <QStringList>

namespace kittest {

// A screen that writes each of its appearance calls to a shared log, as "name will appear",
// "name did appear", "name will disappear" and "name did disappear".
class RecordingScreen : public kit::ViewController {
    Q_OBJECT
public:
    RecordingScreen(QString name, QStringList& log, QObject* parent = nullptr);

protected:
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    void note(const char* call);

    QString m_name;
    QStringList& m_log;
};

} // namespace kittest
