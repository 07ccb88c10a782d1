/*
 * Implements the push processor over a behaviour subject seeded with an empty event, which
 * subscribers receive until process publishes.
 */
#pragma once

#include "core/Push/PushProcessorLayer.h"
#include "reactive/BehaviorSubject.h"

namespace core {

class PushProcessorService final : public PushProcessorLayer {
public:
    rx::Observable<Event> event() const override { return m_event.asObservable(); }
    void process(const QVariantMap& userInfo) override;

private:
    rx::BehaviorSubject<Event> m_event{Event{}};
};

} // namespace core
