#pragma once

#include "ServiceAddress.h"
#include "base/Result.h"
#include "http/Response.h"
#include "places/ReplyReading.h"

namespace places::detail {

// Hands a finished call to `completion`: transfer errors as they are, a reply whose status
// the protocol does not answer with as the service's error, else what `read` makes of the
// body. No error text carries `key`.
template <class T>
void deliver(base::Result<http::Response> reply, const QString& key, int lowestStatus, int highestStatus,
             base::Result<T> (*read)(const QByteArray&), const base::Completion<T>& completion)
{
    if (!reply)
        return completion(base::failure(withoutKey(reply.error(), key)));
    if (reply->statusCode < lowestStatus || reply->statusCode > highestStatus)
        return completion(base::failure(withoutKey(readServiceError(reply->data), key)));
    base::Result<T> result = read(reply->data);
    if (!result)
        return completion(base::failure(withoutKey(result.error(), key)));
    completion(std::move(result));
}

} // namespace places::detail
