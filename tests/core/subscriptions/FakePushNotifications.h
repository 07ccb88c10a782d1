#pragma once

#include "core/FirestoreLayer.h"
#include "core/Push/PushNotificationsLayer.h"

#include <QList>

// A push service whose token, and the reason it has none, the test sets.
struct FakePushNotifications : core::PushNotificationsLayer {
    std::optional<QString> currentToken;
    std::optional<base::Error> reason;
    std::optional<QString> token() const override { return currentToken; }
    void registerForPushNotifications() override {}
    std::optional<base::Error> missingTokenReason() const override { return reason; }
};

// A document writer that records writes and answers with `answer`.
struct RecordingFirestore : core::FirestoreLayer {
    struct Write {
        QVariantMap data;
        QString collection;
    };
    QList<Write> writes;
    base::Result<backend::DocumentReference> answer = backend::DocumentReference{QStringLiteral("doc1"), QStringLiteral("subscriptions/doc1")};

    void addDocument(const QVariantMap& data, const QString& collection, Completion completion) override
    {
        writes.append({data, collection});
        completion(answer);
    }
};
