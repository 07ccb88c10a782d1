#pragma once

#include <QByteArray>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Vector tiles written field by field with protozero, for tests that need tiles the decoder
// must read and tiles it must refuse: every field can be left out, repeated or given the
// wrong wire type.
namespace rawtile {

struct Feature {
    std::optional<std::uint64_t> id;
    std::optional<std::uint32_t> type = 1;
    std::vector<std::uint32_t> tags;
    std::optional<std::vector<std::uint32_t>> geometry = std::vector<std::uint32_t>{9, 50, 34};
    std::string extraFields; // written as they are after the feature's own fields
};

struct Layer {
    std::optional<std::uint32_t> version = 2;
    std::optional<std::string> name = "places";
    std::optional<std::uint32_t> extent = 4096;
    std::vector<std::string> keys;
    std::vector<std::string> values; // encoded Value messages (see the value functions)
    std::vector<Feature> features;
    std::string extraFields; // written as they are after the layer's own fields
};

// Value messages.
std::string stringValue(const std::string& text);
std::string doubleValue(double value);
std::string floatValue(float value);
std::string intValue(std::int64_t value);
std::string uintValue(std::uint64_t value);
std::string sintValue(std::int64_t value);
std::string boolValue(bool value);

// Geometry integers.
std::uint32_t command(std::uint32_t id, std::uint32_t count);
std::uint32_t zigzag(std::int32_t value);
// MoveTo then LineTo through `points` (absolute), as the cursor moves; rings end in ClosePath.
std::vector<std::uint32_t> path(const std::vector<std::pair<int, int>>& points, bool ring = false);

// Protocol buffer fields written as they are, for fields of the wrong wire type or unknown ones.
std::string varintField(std::uint32_t tag, std::uint64_t value);
std::string bytesField(std::uint32_t tag, const std::string& bytes);
std::string packedField(std::uint32_t tag, const std::vector<std::uint64_t>& values);

QByteArray encode(const std::vector<Layer>& layers);
QByteArray gzip(const QByteArray& bytes);

} // namespace rawtile
