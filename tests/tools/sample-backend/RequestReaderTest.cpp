/*
 * Feeds RequestReader the bytes of HTTP requests in pieces, the way a socket delivers them. It
 * checks the final state: complete with the exact request text, still reading, or refused with an
 * HTTP status and a message. The tiny limits, 64 head bytes and 10 body bytes, put the size edges
 * within easy reach. Each case gets a fresh reader.
 */
#include "samplebackend/RequestReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace samplebackend;

namespace {

constexpr std::size_t maxHead = 64;
constexpr std::size_t maxBody = 10;

} // namespace

TEST(RequestReaderTest, FramesWholeRequestsAndRefusesWhatIsTooLargeOrUnframed)
{
    using State = RequestReader::State;
    struct Case {
        const char* name;
        std::vector<std::string> pieces; // as they arrive
        State state;
        std::string request; // when complete
        int status = 0;      // when refused
    };
    const std::string get = "GET /a HTTP/1.1\r\nHost: x\r\n\r\n";
    // The mixed-case "content-LENGTH:  4 " shows that header names match regardless of case and
    // that spaces around the value are trimmed. A declared length of 11 is refused with 413 from
    // the head alone. A 20-digit length gives 400, as do -1 and lengths that disagree. Head cases
    // exceed 64 bytes, for example "GET /" plus 64 letters, and 65 one-byte pieces in the last
    // case.
    const Case cases[] = {
        {"get in one piece", {get}, State::complete, get},
        {"get byte by byte, the end split", {"GET /a HTTP/1.1\r\nHost: x\r", "\n", "\r", "\n"}, State::complete, get},
        {"head not ended yet", {"GET /a HTTP/1.1\r\nHost: x\r\n"}, State::reading},
        {"body in pieces", {"POST / HTTP/1.1\r\ncontent-LENGTH:  4 \r\n\r\nab", "cd"}, State::complete,
         "POST / HTTP/1.1\r\ncontent-LENGTH:  4 \r\n\r\nabcd"},
        {"body not all there", {"POST / HTTP/1.1\r\nContent-Length: 4\r\n\r\nabc"}, State::reading},
        {"bytes after the request ignored", {get + "GET /b HTTP/1.1\r\n\r\n"}, State::complete, get},
        {"body at the limit", {"POST / HTTP/1.1\r\nContent-Length: 10\r\n\r\n0123456789"}, State::complete,
         "POST / HTTP/1.1\r\nContent-Length: 10\r\n\r\n0123456789"},
        {"repeated equal lengths", {"POST / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 1\r\n\r\nx"}, State::complete,
         "POST / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 1\r\n\r\nx"},
        {"body over the limit, told before it comes", {"POST / HTTP/1.1\r\nContent-Length: 11\r\n\r\n"}, State::refused, "", 413},
        {"huge length", {"POST / HTTP/1.1\r\nContent-Length: 99999999999999999999\r\n\r\n"}, State::refused, "", 400},
        {"length not a number", {"POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n"}, State::refused, "", 400},
        {"lengths that differ", {"POST / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nxy"}, State::refused, "", 400},
        {"chunked body", {"POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n"}, State::refused, "", 411},
        {"head over the limit without an end", {"GET /" + std::string(maxHead, 'a')}, State::refused, "", 431},
        {"head over the limit, ended", {"GET /" + std::string(maxHead, 'a') + " HTTP/1.1\r\n\r\n"}, State::refused, "", 431},
        {"head over the limit in small pieces", std::vector<std::string>(maxHead + 1, "a"), State::refused, "", 431},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RequestReader reader(maxHead, maxBody);
        State state = State::reading;
        for (const std::string& piece : c.pieces)
            state = reader.feed(piece);
        ASSERT_EQ(state, c.state);
        EXPECT_EQ(reader.state(), c.state);
        if (c.state == State::complete) {
            EXPECT_EQ(reader.request(), c.request);
        }
        if (c.state == State::refused) {
            EXPECT_EQ(reader.refusal().status, c.status);
            EXPECT_FALSE(reader.refusal().message.empty());
            EXPECT_EQ(reader.feed(get), State::refused) << "a refused request stays refused";
        }
    }
}
