#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace ravelo::bench {

// A loopback TCP proxy in front of the database server that holds every chunk
// of traffic for a set time each way, as a slow link would (the machine has no
// netem), and counts round trips: one per connection opened (the TCP
// handshake, whose time it also adds) and one each time the client speaks
// after the server has.
class SlowLink {
public:
    SlowLink(std::uint16_t upstreamPort, int delayMsEachWay);
    ~SlowLink();
    SlowLink(const SlowLink &) = delete;
    SlowLink &operator=(const SlowLink &) = delete;

    std::uint16_t port() const { return m_port; }
    void setDelay(int msEachWay) { m_delayMs = msEachWay; }
    int delay() const { return m_delayMs; }
    int roundTrips() const { return m_roundTrips; }
    void resetCount() { m_roundTrips = 0; }

    struct Connection;

private:
    void acceptLoop();
    void serve(int client);

    std::uint16_t m_upstream;
    std::uint16_t m_port = 0;
    int m_listen = -1;
    std::atomic<int> m_delayMs;
    std::atomic<int> m_roundTrips{0};
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::vector<std::thread> m_threads;
    std::thread m_acceptor;
};

} // namespace ravelo::bench
