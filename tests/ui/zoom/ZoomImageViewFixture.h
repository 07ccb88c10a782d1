#pragma once

#include "ui/Components/ZoomImageView.h"

#include "LoopbackServer.h"

#include <gtest/gtest.h>

#include <memory>

// A 375 x 600 zoom image view on screen (offscreen platform) and a local image server with:
// /photo.png (1000 x 800, blue with a white top-left quarter), /other.png (600 x 400, green),
// /slow.png (the photo in 6 parts, 150 ms apart), /chunked.png (no announced length),
// /page.html (not an image), /huge.jpg (a header claiming 20000 x 20000 pixels); others 404.
class ZoomImageViewTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    ZoomImageViewTest();

    void loadAndWait(const QString& path);
    QImage shownBitmap() const;

    testsupport::LoopbackServer server;
    std::unique_ptr<ui::ZoomImageView> view;
    int didLoadCount = 0;
};
