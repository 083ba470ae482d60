#pragma once

#include <string>
#include <utility>
#include <vector>

namespace fake {

// One scripted or routed answer of the fake server, with the ways it can misbehave.
struct Answer {
    enum class Reset { None, BeforeHeaders, AfterHeaders };

    int status = 200;
    std::string contentType = "application/json; charset=utf-8";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    int delayMs = 0;      // before the headers
    int bodyDelayMs = 0;  // after the headers, before the body (the body is then streamed)
    int chunkDelayMs = 0; // between chunks of a chunked body: a trickle
    Reset reset = Reset::None;
    bool gzip = false;    // compressed here, with Content-Encoding: gzip
    bool chunked = false;
    // Scripted only: misbehave as told, then let the route give the body.
    bool fromRoute = false;
    // Scripted only: the route does the request's work, then this answer goes instead of its own.
    bool afterWork = false;

    static Answer json(std::string body);
    // {"ok":false,"Message":text}: how the server refuses, in its own Arabic.
    static Answer refusal(const std::string &arabic);
    static Answer empty();
    static Answer withStatus(int code, std::string body = {});
    static Answer html(std::string body);
    // The forms-login page a lost session lands on, optionally behind a byte-order mark.
    static Answer loginPage(bool withBom = false);
    static Answer redirectToLogin(const std::string &fromPath = "/");
    static Answer resetBeforeHeaders();
    static Answer resetAfterHeaders();
    // The route's own answer, late.
    static Answer delayed(int ms);
    // The request's work done by its route, then `shown` answered in place of the route's answer.
    static Answer workDone(Answer shown);

    Answer &withDelay(int ms) { delayMs = ms; return *this; }
    Answer &withBodyDelay(int ms) { bodyDelayMs = ms; return *this; }
    Answer &withGzip() { gzip = true; return *this; }
    Answer &withChunks(int delayBetweenMs = 0) { chunked = true; chunkDelayMs = delayBetweenMs; return *this; }
    Answer &withHeader(std::string name, std::string value)
    {
        headers.emplace_back(std::move(name), std::move(value));
        return *this;
    }
};

}
