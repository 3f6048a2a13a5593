// A minimal HTTP server for the benchmarks: on 127.0.0.1, every request (headers and a
// Content-Length body read whole) is answered at once and the connection closed. One
// thread, epoll, so the server costs both clients of a benchmark the same and little.
//
//   bench_http_server            answers "302 Found", as an engine that takes the
//                                submission does, and a GET of /form/<n>.htm with that
//                                engine's form page (about 3 KB: a token, text inputs, a
//                                select, a submit button; its form posts to
//                                /cgi-bin/add<n>.cgi), as a directory serves its page
//   bench_http_server --site N [--delay-ms D]
//                                serves a site of N linked pages /site/p0.htm ...
//                                (about 10 KB each, with title and META tags), each
//                                answered D milliseconds after its request (as a real
//                                server a network away answers); any other path is
//                                "404 Not Found"
//   bench_http_server --ffa N    serves a search service (/cgi-bin/query...) whose one
//                                result page lists N pages /ffa/p0.htm ... on this server,
//                                every other one an FFA page with a submission form, the
//                                rest plain pages (about 4 KB each, with links to each
//                                other that an FFA crawler does not follow)
//
// It prints the port it listens on, then serves until killed.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <unordered_map>

namespace {

const char Answer[] = "HTTP/1.0 302 Found\r\nLocation: /thanks.htm\r\nContent-Length: 0\r\n\r\n";
const char NotFound[] = "HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n";

// Page k of a site of n pages: every page is reached from p0 through the links to k + 1,
// 2k + 1 and 2k + 2; each also links home and to itself, which a walker must recognise.
std::string sitePage(int k, int n)
{
    const std::string number = std::to_string(k);
    std::string body = "<html><head><title>Page " + number
                       + " of the site</title>\r\n"
                         "<meta name=\"description\" content=\"All about page "
                       + number
                       + ", in some detail\">\r\n"
                         "<meta name=\"keywords\" content=\"alpha, beta, gamma, page "
                       + number
                       + "\">\r\n"
                         "</head><body><h1>Page "
                       + number + "</h1>\r\n";
    while (body.size() < 9500)
        body += "<p>Hand-made goods from a small workshop, shipped worldwide. Every piece is made to order "
                "and checked twice before it leaves; ask for a custom size or colour at any time.</p>\r\n";
    for (const int link : {k + 1, 2 * k + 1, 2 * k + 2}) {
        if (link < n)
            body += "<a href=\"p" + std::to_string(link) + ".htm\">Page " + std::to_string(link) + "</a>\r\n";
    }
    body += "<a href=\"/site/p0.htm\">Home</a> <a href=\"../site/p" + number + ".htm\">This page</a></body></html>\r\n";
    return "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(body.size())
           + "\r\nConnection: close\r\n\r\n" + body;
}

// The answer of the site for a request line "GET /site/pK.htm ...".
std::string siteAnswer(const std::string &request, int pages)
{
    const std::size_t path = request.find(' ') + 1;
    int k = -1;
    if (request.compare(path, 7, "/site/p") == 0) {
        char *end = nullptr;
        const long number = std::strtol(request.c_str() + path + 7, &end, 10);
        if (end && std::strncmp(end, ".htm ", 5) == 0 && number >= 0 && number < pages)
            k = int(number);
    }
    return k < 0 ? std::string(NotFound) : sitePage(k, pages);
}

std::string okAnswer(const std::string &body)
{
    return "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(body.size())
           + "\r\nConnection: close\r\n\r\n" + body;
}

// The form page of engine n, for a request line "GET /form/<n>.htm ..."; empty for any
// other request.
std::string formAnswer(const std::string &request)
{
    if (request.compare(0, 10, "GET /form/") != 0)
        return {};
    char *end = nullptr;
    const long n = std::strtol(request.c_str() + 10, &end, 10);
    if (!end || std::strncmp(end, ".htm ", 5) != 0 || n < 0)
        return {};
    const std::string number = std::to_string(n);
    std::string body = "<html><head><title>Add your site to directory " + number
                       + "</title>\r\n<meta charset=\"utf-8\"></head><body><h1>Suggest a site</h1>\r\n";
    while (body.size() < 2000)
        body += "<p>Every site is checked by an editor before it is listed; please choose the category that "
                "fits it best and describe it in a sentence or two.</p>\r\n";
    body += "<form method=\"post\" action=\"/cgi-bin/add" + number
            + ".cgi\">\r\n<input type=\"hidden\" name=\"token\" value=\"t" + number
            + "\">\r\nTitle: <input name=\"title\"><br>\r\nURL: <input name=\"url\" value=\"http://\"><br>\r\n"
              "E-mail: <input name=\"email\"><br>\r\nDescription: <textarea name=\"desc\"></textarea><br>\r\n"
              "Name: <input name=\"name\"><br>\r\nKeywords: <input name=\"k1\"> <input name=\"k2\"><br>\r\n"
              "Category: <select name=\"cat\"><option value=\"\">Choose<option>Arts<option>Business"
              "<option>Computers</select><br>\r\n<input type=\"submit\" name=\"action\" value=\"add\">"
              "</form></body></html>\r\n";
    return okAnswer(body);
}

std::string ffaAddress(int k, int port)
{
    return "http://127.0.0.1:" + std::to_string(port) + "/ffa/p" + std::to_string(k) + ".htm";
}

// The result page of any query: every page of the FFA world, behind the result-link marker.
std::string resultPage(int pages, int port)
{
    std::string body = "<html><body><p>Results</p>\n";
    for (int k = 0; k < pages; ++k)
        body += "<B>" + std::to_string(k + 1) + ".</B><A HREF=\"" + ffaAddress(k, port) + "\">Free links "
                + std::to_string(k) + "</A><br>\n";
    return okAnswer(body + "</body></html>\n");
}

// Page k: an FFA page with its form when k is even, a plain page otherwise.
std::string ffaPage(int k, int pages, int port)
{
    std::string body = "<html><head><title>Free links page " + std::to_string(k) + "</title></head><body>\r\n";
    while (body.size() < 3000)
        body += "<p>Add your site to our free links page. Links are shown at once and kept for a week.</p>\r\n";
    for (const int link : {(k + 1) % pages, (k + 7) % pages, (k + 13) % pages})
        body += "<a href=\"" + ffaAddress(link, port) + "\">More links</a> ";
    body += "<a href=\"http://127.0.0.1:" + std::to_string(port) + "/cgi-bin/add.cgi?x=1\">add</a>\r\n";
    if (k % 2 == 0)
        body += "<form method=post action=\"/ffa/add.cgi\"><input type=hidden name=page value=" + std::to_string(k)
                + "><input name=url size=40><input name=title size=40><input name=email>"
                  "<select name=section><option value=Business>Business<option value=Other>Other</select>"
                  "<input type=submit value=Add></form>\r\n";
    return okAnswer(body + "</body></html>\r\n");
}

std::string ffaAnswer(const std::string &request, int pages, int port)
{
    const std::size_t path = request.find(' ') + 1;
    if (request.compare(path, 15, "/cgi-bin/query?") == 0)
        return resultPage(pages, port);
    if (request.compare(path, 6, "/ffa/p") == 0) {
        char *end = nullptr;
        const long number = std::strtol(request.c_str() + path + 6, &end, 10);
        if (end && std::strncmp(end, ".htm ", 5) == 0 && number >= 0 && number < pages)
            return ffaPage(int(number), pages, port);
    }
    return NotFound;
}

// Writes the whole answer to a non-blocking socket, waiting while its buffer is full.
void writeAll(int fd, const std::string &answer)
{
    std::size_t done = 0;
    while (done < answer.size()) {
        const ssize_t wrote = write(fd, answer.data() + done, answer.size() - done);
        if (wrote > 0)
            done += std::size_t(wrote);
        else if (wrote < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return;
    }
}

// True once the buffer holds the whole request.
bool complete(const std::string &request)
{
    const std::size_t end = request.find("\r\n\r\n");
    if (end == std::string::npos)
        return false;
    std::size_t length = 0;
    for (std::size_t at = 0; at < end;) {
        const std::size_t next = request.find("\r\n", at);
        if (strncasecmp(request.c_str() + at, "Content-Length:", 15) == 0)
            length = std::strtoul(request.c_str() + at + 15, nullptr, 10);
        at = next + 2;
    }
    return request.size() >= end + 4 + length;
}

} // namespace

using Clock = std::chrono::steady_clock;

// An answer held back until its time; answers are due in the order their requests came.
struct Held
{
    Clock::time_point due;
    int fd;
    std::string answer;
};

int main(int argc, char **argv)
{
    const int sitePages = argc >= 3 && std::strcmp(argv[1], "--site") == 0 ? std::atoi(argv[2]) : 0;
    const int ffaPages = argc == 3 && std::strcmp(argv[1], "--ffa") == 0 ? std::atoi(argv[2]) : 0;
    const auto delay = std::chrono::milliseconds(
        sitePages > 0 && argc == 5 && std::strcmp(argv[3], "--delay-ms") == 0 ? std::atoi(argv[4]) : 0);
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    const int on = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || listen(listener, 4096) != 0) {
        std::perror("bench_http_server");
        return 1;
    }
    socklen_t size = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr *>(&address), &size);
    const int port = ntohs(address.sin_port);
    std::printf("%d\n", port);
    std::fflush(stdout);

    const int poll = epoll_create1(0);
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = listener;
    epoll_ctl(poll, EPOLL_CTL_ADD, listener, &event);
    std::unordered_map<int, std::string> requests;
    std::deque<Held> held;
    epoll_event ready[256];
    char buffer[16384];
    for (;;) {
        while (!held.empty() && held.front().due <= Clock::now()) {
            writeAll(held.front().fd, held.front().answer);
            close(held.front().fd);
            held.pop_front();
        }
        const int wait =
            held.empty()
                ? -1
                : std::max(0,
                           int(std::chrono::ceil<std::chrono::milliseconds>(held.front().due - Clock::now()).count()));
        const int count = epoll_wait(poll, ready, 256, wait);
        for (int i = 0; i < count; ++i) {
            const int fd = ready[i].data.fd;
            if (fd == listener) {
                int client;
                while ((client = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK)) >= 0) {
                    epoll_event e{};
                    e.events = EPOLLIN;
                    e.data.fd = client;
                    epoll_ctl(poll, EPOLL_CTL_ADD, client, &e);
                    requests[client];
                }
                continue;
            }
            std::string &request = requests[fd];
            ssize_t got;
            while ((got = read(fd, buffer, sizeof buffer)) > 0)
                request.append(buffer, std::size_t(got));
            if (got != 0 && complete(request) && sitePages > 0 && delay.count() > 0) {
                // The connection is no longer read; it is answered and closed when due.
                epoll_ctl(poll, EPOLL_CTL_DEL, fd, nullptr);
                held.push_back({Clock::now() + delay, fd, siteAnswer(request, sitePages)});
                requests.erase(fd);
                continue;
            }
            if (got == 0 || complete(request)) {
                if (got != 0 && sitePages > 0)
                    writeAll(fd, siteAnswer(request, sitePages));
                else if (got != 0 && ffaPages > 0)
                    writeAll(fd, ffaAnswer(request, ffaPages, port));
                else if (const std::string form = got != 0 ? formAnswer(request) : std::string(); !form.empty())
                    writeAll(fd, form);
                else if (got != 0)
                    (void)!write(fd, Answer, sizeof Answer - 1);
                epoll_ctl(poll, EPOLL_CTL_DEL, fd, nullptr);
                close(fd);
                requests.erase(fd);
            }
        }
    }
}
