/*
 * Runs images::decodeImage over a table of inputs and pixel limits. For each row it checks either
 * the decoded size, or the error code in images::kErrorDomain together with a non-empty
 * description.
 */
#include "images/ImageDecoder.h"
#include "images/ImageErrors.h"

#include "TestImages.h"

#include <gtest/gtest.h>

#include <optional>

using images::ErrorCode;

TEST(ImageDecoder, DecodesImagesAndRefusesEverythingElse)
{
    // Rows with a size expect success; rows without one expect exactly the given error.
    struct Row {
        const char* name;
        QByteArray data;
        qint64 maxPixels;
        std::optional<QSize> size; // decoded size, or none
        ErrorCode error;
    };
    // 100 × 100 = 10,000 pixels passes a limit of 10,000 and fails one of 9,999; 20,000 × 20,000
    // is 400 Mpx, four times the 100,000,000 limit; the truncated PNG keeps only its first 40
    // bytes.
    const Row rows[] = {
        {"png", testimages::encoded({40, 30}, Qt::blue), 10'000, QSize(40, 30), {}},
        {"jpeg", testimages::encoded({64, 48}, Qt::blue, "JPEG"), 10'000, QSize(64, 48), {}},
        {"exactly at the pixel limit", testimages::encoded({100, 100}, Qt::blue), 10'000, QSize(100, 100), {}},
        {"one pixel over the limit", testimages::encoded({100, 100}, Qt::blue), 9'999, std::nullopt, ErrorCode::TooLarge},
        {"header claims 20000 x 20000", testimages::jpegClaiming({20000, 20000}), 100'000'000, std::nullopt,
            ErrorCode::TooLarge},
        // 36 Mpx, within the pixel limit, but 137 MB as a bitmap: more than the reader may allocate.
        {"header claims 6000 x 6000", testimages::jpegClaiming({6000, 6000}), 100'000'000, std::nullopt, ErrorCode::TooLarge},
        {"html page", "<!DOCTYPE html><html><body>Not here</body></html>", 10'000, std::nullopt, ErrorCode::NotAnImage},
        {"empty", QByteArray(), 10'000, std::nullopt, ErrorCode::NotAnImage},
        {"truncated png", testimages::encoded({40, 30}, Qt::blue).left(40), 10'000, std::nullopt, ErrorCode::NotAnImage},
    };
    for (const Row& row : rows) {
        // Labels each failure with the row name, since all rows share one loop.
        SCOPED_TRACE(row.name);
        const base::Result<QImage> result = images::decodeImage(row.data, row.maxPixels);
        if (row.size) {
            ASSERT_TRUE(result.has_value());
            EXPECT_EQ(result->size(), *row.size);
        } else {
            ASSERT_FALSE(result.has_value());
            EXPECT_TRUE(result.error().is(images::kErrorDomain, int(row.error)))
                << result.error().localizedDescription().toStdString();
            // Every failure must also carry readable text.
            EXPECT_FALSE(result.error().localizedDescription().isEmpty());
        }
    }
}
