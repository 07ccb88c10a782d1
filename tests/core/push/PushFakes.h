#pragma once

#include "core/FirebaseFunctionsLayer.h"
#include "core/KeychainLayer.h"
#include "core/Push/PushProcessorLayer.h"

#include <QList>
#include <QStringList>

// A keychain in memory; `broken` makes it behave like a locked or missing keyring.
struct MemoryKeychain : core::KeychainLayer {
    std::optional<QString> stored;
    bool broken = false;
    QStringList saves; // every token handed to saveToken
    int reads = 0;

    void saveToken(const QString& token) override
    {
        saves.append(token);
        if (!broken)
            stored = token;
    }
    std::optional<QString> storedToken() const override
    {
        ++const_cast<MemoryKeychain*>(this)->reads;
        return broken ? std::nullopt : stored;
    }
};

// Records "updateToken" calls and lets the test answer them.
struct ScriptedFunctions : core::FirebaseFunctionsLayer {
    struct Call {
        QString oldToken;
        QString newToken;
        Completion completion;
    };
    QList<Call> calls;

    void updateToken(const QString& oldToken, const QString& newToken, Completion completion) override
    {
        calls.append({oldToken, newToken, std::move(completion)});
    }
};

struct RecordingProcessor : core::PushProcessorLayer {
    QList<QVariantMap> processed;
    rx::Observable<Event> event() const override { return {}; }
    void process(const QVariantMap& userInfo) override { processed.append(userInfo); }
};
