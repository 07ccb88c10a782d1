/*
 * Collects one HTTP request from byte chunks and enforces size limits before parsing further. feed
 * buffers until the blank line that ends the head, readHead scans the headers for the body length,
 * and later calls only append the missing body bytes, cutting anything past the body. The state
 * goes from reading to complete or refused and then stays there; refuse records the status, reason
 * and message and drops the buffer.
 */
#include "samplebackend/RequestReader.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace samplebackend {

namespace {

constexpr std::string_view headEnd = "\r\n\r\n";

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // ASCII-only lowering, the same in every locale.
               const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

std::string_view trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    // Example: "  a b\t" becomes "a b"; a value of only blanks becomes empty.
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A Content-Length value: decimal digits only, as HTTP writes it.
std::optional<unsigned long long> length(std::string_view text)
{
    // Nineteen digits are at most 9999999999999999999, below the unsigned 64-bit limit, so
    // from_chars cannot overflow.
    if (text.empty() || text.size() > 19 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    unsigned long long value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

} // namespace

RequestReader::RequestReader(std::size_t maxHeadBytes, std::size_t maxBodyBytes)
    : m_maxHeadBytes(maxHeadBytes), m_maxBodyBytes(maxBodyBytes)
{
}

RequestReader::State RequestReader::feed(std::string_view bytes)
{
    // Once complete or refused, further bytes are ignored and the final state is repeated.
    if (m_state != State::reading)
        return m_state;
    if (m_headBytes == 0) {
        // The search resumes three bytes before the old end, so a terminator split across two
        // chunks is still found without rescanning the whole buffer.
        const std::size_t searchFrom = m_buffer.size() < headEnd.size() ? 0 : m_buffer.size() - headEnd.size() + 1;
        // While the head is read the buffer holds at most m_maxHeadBytes, so there is room.
        m_buffer.append(bytes.substr(0, m_maxHeadBytes + m_maxBodyBytes + 1 - m_buffer.size()));
        const std::size_t end = m_buffer.find(headEnd, searchFrom);
        // A terminator beyond the head limit counts as none; the request is refused only once the
        // buffer has grown past the limit, and otherwise more bytes are awaited.
        if (end == std::string::npos || end + headEnd.size() > m_maxHeadBytes) {
            if (m_buffer.size() > m_maxHeadBytes)
                return refuse(431, "Request Header Fields Too Large",
                              "The request line and headers may take at most " + std::to_string(m_maxHeadBytes) + " bytes.");
            return m_state;
        }
        // The head length includes the blank line, so the body starts at m_headBytes.
        m_headBytes = end + headEnd.size();
        if (readHead() == State::refused)
            return m_state;
    } else {
        // Takes only the body bytes still missing; bytes after the body are dropped.
        m_buffer.append(bytes.substr(0, m_headBytes + m_bodyBytes - m_buffer.size()));
    }
    // Example: head 100 bytes, body 20, first chunk 150 bytes: the buffer is cut to 120 and the
    // request is complete.
    if (m_buffer.size() >= m_headBytes + m_bodyBytes) {
        m_buffer.resize(m_headBytes + m_bodyBytes);
        m_state = State::complete;
    }
    return m_state;
}

RequestReader::State RequestReader::readHead()
{
    // The head without its final blank line, so the last header line has no CRLF and runs to the
    // end.
    const std::string_view head = std::string_view(m_buffer).substr(0, m_headBytes - headEnd.size());
    std::optional<unsigned long long> contentLength;
    // The first line is the request line; the headers follow, one a line.
    std::size_t lineStart = head.find("\r\n");
    while (lineStart != std::string_view::npos) {
        lineStart += 2;
        const std::size_t lineEnd = head.find("\r\n", lineStart);
        const std::string_view line = head.substr(lineStart, lineEnd == std::string_view::npos ? head.npos : lineEnd - lineStart);
        lineStart = lineEnd;
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            continue;
        const std::string_view name = line.substr(0, colon);
        const std::string_view value = trimmed(line.substr(colon + 1));
        // Any Transfer-Encoding is refused, so bodies never need chunked decoding.
        if (equalsIgnoringCase(name, "Transfer-Encoding"))
            return refuse(411, "Length Required", "Send the request body with a Content-Length.");
        if (!equalsIgnoringCase(name, "Content-Length"))
            continue;
        const auto parsed = length(value);
        // A repeated Content-Length is accepted only with the same value: 5 and 5 pass, 5 and 6
        // give 400.
        if (!parsed || (contentLength && *contentLength != *parsed))
            return refuse(400, "Bad Request", "The Content-Length is not a single number.");
        contentLength = parsed;
    }
    if (contentLength && *contentLength > m_maxBodyBytes)
        return refuse(413, "Payload Too Large",
                      "The request body may hold at most " + std::to_string(m_maxBodyBytes) + " bytes.");
    // No Content-Length means an empty body; the cast cannot shrink a value already checked
    // against m_maxBodyBytes.
    m_bodyBytes = static_cast<std::size_t>(contentLength.value_or(0));
    return m_state;
}

RequestReader::State RequestReader::refuse(int status, std::string reason, std::string message)
{
    m_refusal = {status, std::move(reason), std::move(message)};
    m_buffer.clear();
    m_state = State::refused;
    return m_state;
}

} // namespace samplebackend
