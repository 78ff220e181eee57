/*
 * Proxies TCP connections from a loopback port to an upstream loopback port, holding every chunk
 * back by a fixed delay in each direction and counting round trips. The constructor binds a free
 * port, stores it in `m_port` and starts the acceptor thread. Each accepted client is handled by
 * `serve` on its own thread: it waits out a simulated handshake, connects upstream, then runs two
 * reader threads and two writer threads over two `Pipe` queues. Readers stamp each chunk with the
 * time it is due and queue it. Writers sleep until that time and forward the chunk, and an empty
 * chunk passes the close on. `m_stop`, checked on 50 ms poll timeouts, ends the acceptor and the
 * readers, and the destructor joins every thread.
 */
#include "slowlink.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>

namespace ravelo::bench {

namespace {

using Clock = std::chrono::steady_clock;

// `TCP_NODELAY` sends small protocol packets at once instead of holding them to coalesce, which
// would add wait beyond the simulated delay.
void noDelay(int fd)
{
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

// One direction: chunks read from one side, written to the other once their time has come.
struct Pipe {
    // The mutex guards `chunks`, and `ready` wakes the writer when a chunk is queued.
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<std::pair<Clock::time_point, std::string>> chunks; // empty string: the sender closed
};

} // namespace

SlowLink::SlowLink(std::uint16_t upstreamPort, int delayMsEachWay)
    : m_upstream(upstreamPort), m_delayMs(delayMsEachWay)
{
    m_listen = socket(AF_INET, SOCK_STREAM, 0);
    // `sin_port` stays 0 in the value-initialised address, so `bind` picks a free port, which
    // `getsockname` then reads back.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (m_listen < 0 || bind(m_listen, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 ||
        listen(m_listen, 16) != 0 || getsockname(m_listen, reinterpret_cast<sockaddr *>(&a), &len) != 0) {
        std::perror("slow link");
        std::exit(1);
    }
    m_port = ntohs(a.sin_port);
    m_acceptor = std::thread([this] { acceptLoop(); });
}

SlowLink::~SlowLink()
{
    // Setting the flag makes `acceptLoop` and every reader stop within one 50 ms poll; the
    // acceptor is joined first, so no new serve threads appear while `m_threads` is joined.
    m_stop = true;
    m_acceptor.join();
    std::lock_guard lock(m_mutex);
    for (std::thread &t : m_threads)
        t.join();
    close(m_listen);
}

void SlowLink::acceptLoop()
{
    while (!m_stop) {
        pollfd p{m_listen, POLLIN, 0};
        // The 50 ms timeout lets the loop see `m_stop` even when no client arrives.
        if (poll(&p, 1, 50) <= 0)
            continue;
        const int client = accept(m_listen, nullptr, nullptr);
        if (client < 0)
            continue;
        std::lock_guard lock(m_mutex);
        m_threads.emplace_back([this, client] { serve(client); });
    }
}

void SlowLink::serve(int client)
{
    // The handshake is counted as one round trip and slept as two one-way delays, e.g. 20 ms at 10
    // ms each way.
    ++m_roundTrips; // the TCP handshake
    std::this_thread::sleep_for(std::chrono::milliseconds(2 * m_delayMs));
    const int server = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(m_upstream);
    if (server < 0 || connect(server, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
        close(client);
        if (server >= 0)
            close(server);
        return;
    }
    noDelay(client);
    noDelay(server);

    // A round trip is counted when the client sends after the server has spoken: greeting, login,
    // reply, query adds 2. Client chunks sent back to back count once.
    std::atomic<bool> serverSpokeLast{true}; // the server speaks first, its greeting
    Pipe up, down;                           // client -> server, server -> client
    std::atomic<int> open{2};

    auto reader = [&](int from, Pipe &pipe, bool fromClient) {
        char buf[65536];
        for (;;) {
            pollfd p{from, POLLIN, 0};
            const int r = poll(&p, 1, 50);
            if (r == 0) {
                if (m_stop)
                    break;
                continue;
            }
            // A poll error is treated as end of stream, the same as a closed socket.
            const ssize_t n = r > 0 ? read(from, buf, sizeof buf) : -1;
            if (n <= 0)
                break;
            if (fromClient) {
                if (serverSpokeLast.exchange(false))
                    ++m_roundTrips;
            } else {
                serverSpokeLast = true;
            }
            std::lock_guard lock(pipe.mutex);
            // The due time is the read time plus the current delay, so chunks keep their order and
            // spacing.
            pipe.chunks.emplace_back(Clock::now() + std::chrono::milliseconds(m_delayMs.load()),
                                     std::string(buf, std::size_t(n)));
            pipe.ready.notify_one();
        }
        // The end marker is queued with the same delay, so the close reaches the other side only
        // after the data before it.
        std::lock_guard lock(pipe.mutex);
        pipe.chunks.emplace_back(Clock::now() + std::chrono::milliseconds(m_delayMs.load()), std::string());
        pipe.ready.notify_one();
    };
    auto writer = [&](int to, Pipe &pipe) {
        for (;;) {
            std::unique_lock lock(pipe.mutex);
            // The lock is released before sleeping so the reader can keep queuing while this chunk
            // waits.
            pipe.ready.wait(lock, [&] { return !pipe.chunks.empty(); });
            auto [when, bytes] = std::move(pipe.chunks.front());
            pipe.chunks.pop_front();
            lock.unlock();
            std::this_thread::sleep_until(when);
            if (bytes.empty()) {
                // The half-close is passed on, so the far side's reader sees end of stream, and
                // its own close then travels back through the other pipe.
                shutdown(to, SHUT_WR);
                break;
            }
            std::size_t done = 0;
            while (done < bytes.size()) {
                // `MSG_NOSIGNAL` makes a write to a closed peer return an error instead of raising
                // `SIGPIPE`; on error the rest of the chunk is dropped.
                const ssize_t n = send(to, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                done += std::size_t(n);
            }
        }
        --open;
    };
    std::thread t1([&] { reader(client, up, true); });
    std::thread t2([&] { reader(server, down, false); });
    std::thread t3([&] { writer(server, up); });
    std::thread t4([&] { writer(client, down); });
    // `serve` closes both sockets only after all four threads are done, so no thread still uses
    // them.
    t1.join();
    t2.join();
    t3.join();
    t4.join();
    close(client);
    close(server);
}

} // namespace ravelo::bench
