// The final response's header lines as libcurl's header callback hands them over, line by line, with
// the answers of a proxy and of informational responses before them and trailers after the body.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "updates/linux/curl_response_headers.h"

namespace orvex::updates {
namespace {

using Outcome = HeaderLookup::Outcome;

// One sequence of header lines and what a single lookup must give once all of them have been
// taken.
struct Case {
    const char* name;
    // In order of arrival, with status lines, blank lines and line endings kept, because these
    // mark where one response's headers end and the next one's begin.
    std::vector<const char*> lines;
    HeaderField field;
    Outcome outcome;
    // Stays empty for Absent and Failed too, and is compared in those cases as well: a lookup that
    // fails on two lines must not hand out either value. An empty header differs from a missing
    // one by its outcome alone.
    const char* value = "";
};

// A new status line discards the headers before it, and lines after the final blank line do not
// count. A repeated field fails even when both values agree, since no line is preferred over
// another; a folded line spoils only the field it continues.
TEST(CurlResponseHeaders, AreTheFinalResponsesOwnLines) {
    // In the CONNECT case the proxy's "Content-Length: 0" is taken first, then the second status
    // line starts afresh, so the lookup gives Absent and not "0". In the repeated trailer case
    // "gzip" comes after the blank line, so the value stays "chunked" and the field does not count
    // as doubled.
    const Case cases[] = {
        {"one line",
         {"HTTP/1.1 200 OK\r\n", "Content-Type: application/json\r\n", "\r\n"},
         HeaderField::ContentType,
         Outcome::Found,
         "application/json"},
        {"any case, blanks around the value",
         {"HTTP/1.1 200 OK\r\n", "content-LENGTH: \t 42 \t\r\n", "\r\n"},
         HeaderField::ContentLength,
         Outcome::Found,
         "42"},
        {"an empty value",
         {"HTTP/1.1 200 OK\r\n", "Content-Encoding:\r\n", "\r\n"},
         HeaderField::ContentEncoding,
         Outcome::Found,
         ""},
        {"bare line feeds",
         {"HTTP/1.1 200 OK\n", "Transfer-Encoding: chunked\n", "\n"},
         HeaderField::TransferEncoding,
         Outcome::Found,
         "chunked"},
        {"absent",
         {"HTTP/1.1 200 OK\r\n", "Content-Type: application/json\r\n", "\r\n"},
         HeaderField::ContentLength,
         Outcome::Absent},
        {"no response yet", {}, HeaderField::ContentType, Outcome::Absent},
        {"another name that begins alike",
         {"HTTP/1.1 200 OK\r\n", "Content-Types: text/html\r\n", "\r\n"},
         HeaderField::ContentType,
         Outcome::Absent},
        {"a blank before the colon is part of the name",
         {"HTTP/1.1 200 OK\r\n", "Content-Length : 5\r\n", "\r\n"},
         HeaderField::ContentLength,
         Outcome::Absent},
        {"a line without a colon",
         {"HTTP/1.1 200 OK\r\n", "Content-Length\r\n", "\r\n"},
         HeaderField::ContentLength,
         Outcome::Absent},
        {"two lines",
         {"HTTP/1.1 200 OK\r\n", "Content-Length: 5\r\n", "Content-Length: 5\r\n", "\r\n"},
         HeaderField::ContentLength,
         Outcome::Failed},
        {"two lines in different case",
         {"HTTP/1.1 200 OK\r\n", "Content-Type: application/json\r\n", "CONTENT-TYPE: text/html\r\n", "\r\n"},
         HeaderField::ContentType,
         Outcome::Failed},
        {"a folded line",
         {"HTTP/1.1 200 OK\r\n", "Content-Type: application/json\r\n", " ; charset=latin1\r\n", "\r\n"},
         HeaderField::ContentType,
         Outcome::Failed},
        {"a folded line of another header",
         {"HTTP/1.1 200 OK\r\n", "Content-Type: application/json\r\n", "X-Other: a\r\n", "\tb\r\n", "\r\n"},
         HeaderField::ContentType,
         Outcome::Found,
         "application/json"},
        {"a proxy's answer to CONNECT first",
         {"HTTP/1.1 200 Connection established\r\n", "Content-Length: 0\r\n", "\r\n", "HTTP/1.1 200 OK\r\n",
          "Content-Type: application/json\r\n", "\r\n"},
         HeaderField::ContentLength,
         Outcome::Absent},
        {"an informational answer first",
         {"HTTP/1.1 103 Early Hints\r\n", "Content-Type: text/html\r\n", "\r\n", "HTTP/1.1 200 OK\r\n",
          "Content-Type: application/json\r\n", "\r\n"},
         HeaderField::ContentType,
         Outcome::Found,
         "application/json"},
        {"a trailer after the body",
         {"HTTP/1.1 200 OK\r\n", "Transfer-Encoding: chunked\r\n", "\r\n", "Content-Type: text/html\r\n", "\r\n"},
         HeaderField::ContentType,
         Outcome::Absent},
        {"a trailer repeating a header",
         {"HTTP/1.1 200 OK\r\n", "Transfer-Encoding: chunked\r\n", "\r\n", "Transfer-Encoding: gzip\r\n", "\r\n"},
         HeaderField::TransferEncoding,
         Outcome::Found,
         "chunked"},
    };
    for (const Case& c : cases) {
        // New for each case, as headers left from the previous one could show up in the next; "no
        // response yet" needs an object that has taken no line at all.
        ResponseHeaders headers;
        for (const char* line : c.lines) headers.take(line);
        // Asked only after the last line, so that trailers and second lines have had their chance
        // to change the answer.
        const HeaderLookup found = headers.lookup(c.field);
        EXPECT_EQ(found.outcome, c.outcome) << c.name;
        EXPECT_EQ(found.value, c.value) << c.name;
    }
}

}  // namespace
}  // namespace orvex::updates
