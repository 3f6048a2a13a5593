// A minimal HTTP server for the run benchmark: on 127.0.0.1, every request (headers and
// a Content-Length body read whole) is answered at once with "302 Found" and the
// connection closed, as an engine that takes the submission does. One thread, epoll,
// so the server costs both clients of the benchmark the same and little.
//
//   bench_http_server     prints the port it listens on, then serves until killed

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>

namespace {

const char Answer[] = "HTTP/1.0 302 Found\r\nLocation: /thanks.htm\r\nContent-Length: 0\r\n\r\n";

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

int main()
{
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
    std::printf("%d\n", ntohs(address.sin_port));
    std::fflush(stdout);

    const int poll = epoll_create1(0);
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = listener;
    epoll_ctl(poll, EPOLL_CTL_ADD, listener, &event);
    std::unordered_map<int, std::string> requests;
    epoll_event ready[256];
    char buffer[16384];
    for (;;) {
        const int count = epoll_wait(poll, ready, 256, -1);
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
            if (got == 0 || complete(request)) {
                if (got != 0)
                    (void)!write(fd, Answer, sizeof Answer - 1);
                epoll_ctl(poll, EPOLL_CTL_DEL, fd, nullptr);
                close(fd);
                requests.erase(fd);
            }
        }
    }
}
