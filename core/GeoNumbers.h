#pragma once

#include <QtGlobal>

#include <array>
#include <initializer_list>

namespace core {

// The numbers of an archive "geo" array as a photo or cluster needs them: how many the array
// held and the first two (latitude, longitude); the rest are counted, not kept. Equal when both
// counts and the kept numbers are equal.
class GeoNumbers {
public:
    GeoNumbers() = default;
    GeoNumbers(std::initializer_list<double> numbers)
    {
        for (const double number : numbers)
            append(number);
    }

    void append(double number)
    {
        if (m_count < qsizetype(m_kept.size()))
            m_kept[std::size_t(m_count)] = number;
        ++m_count;
    }

    qsizetype size() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }
    // One of the first two numbers (index 0 or 1, below size()).
    double operator[](qsizetype index) const
    {
        Q_ASSERT(index >= 0 && index < qMin<qsizetype>(m_count, 2));
        return m_kept[std::size_t(index)];
    }

    friend bool operator==(const GeoNumbers&, const GeoNumbers&) = default;

private:
    std::array<double, 2> m_kept{};
    qsizetype m_count = 0;
};

} // namespace core
