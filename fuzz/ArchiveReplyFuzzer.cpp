// The archive's reply to "photo.getByBounds" as the network service reads a reply body, then
// turned into the map's photo and cluster items as the photos provider does.

#include "FuzzTarget.h"

#include "core/NetworkService.h"
#include "core/PhotoItemConversion.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto reply = core::NetworkService::decode(fuzz::bytes(data, size));
    if (!reply)
        return 0;
    fuzz::require(reply->result.has_value(), "a decoded reply carries a result");
    const QList<core::PhotoItem> items = core::photoItems(reply->result->photos);
    fuzz::require(items.size() <= reply->result->photos.size(), "no more photo items than photos");
    for (const core::PhotoItem& item : items)
        fuzz::require(item.file.isValid() && item.thumb.isValid(), "photo items have valid image addresses");
    for (const auto& cluster : reply->result->clusters)
        (void)core::makeClusterItem(cluster);
    return 0;
}
