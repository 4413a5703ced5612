// The demo's device: a Modbus TCP server on 127.0.0.1 whose registers move like a small plant,
// so that a project can be tried without hardware.
//
//   QuilloDemoDevice [--port N]      (default 1502; 0 picks a free port)
//
// Holding registers (and the same values as input registers), updated every 200 ms:
//   0  tank level in percent, rising and falling between 0 and 100
//   1  temperature in tenths of a degree, a slow wave between 180 and 320
//   2  seconds since start
//   3  pump running (1) while the tank fills, stopped (0) while it drains
// Clients may write any holding register; the simulation overwrites 0 to 3 on its next step.
//
// It prints "listening on 127.0.0.1:<port>" once it accepts clients and ends on SIGTERM or SIGINT.
#include <modbus/modbus.h>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <string>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int)
{
    g_stop = 1;
}

constexpr int RegisterCount = 16;
constexpr auto Step = std::chrono::milliseconds(200);

struct Plant
{
    double Level = 20;
    bool Filling = true;

    void Update(modbus_mapping_t *Map, double Seconds)
    {
        Level += Filling ? 2.5 : -1.5;
        if (Level >= 100) {
            Level = 100;
            Filling = false;
        } else if (Level <= 0) {
            Level = 0;
            Filling = true;
        }
        const double Temperature = 250 + 70 * std::sin(Seconds / 8.0);
        const uint16_t Values[] = {uint16_t(std::lround(Level)), uint16_t(std::lround(Temperature)),
                                   uint16_t(unsigned(Seconds) & 0xFFFF), uint16_t(Filling ? 1 : 0)};
        for (int i = 0; i < 4; ++i) {
            Map->tab_registers[i] = Values[i];
            Map->tab_input_registers[i] = Values[i];
        }
    }
};

int ListenPort(int Fd)
{
    sockaddr_in Address{};
    socklen_t Length = sizeof Address;
    if (getsockname(Fd, reinterpret_cast<sockaddr *>(&Address), &Length) != 0)
        return -1;
    return ntohs(Address.sin_port);
}

} // namespace

int main(int argc, char *argv[])
{
    int Port = 1502;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--port") == 0 && i + 1 < argc) {
            Port = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: %s [--port N]\n", argv[0]);
            return 2;
        }
    }

    struct sigaction Action{};
    Action.sa_handler = OnSignal;
    sigemptyset(&Action.sa_mask);
    sigaction(SIGTERM, &Action, nullptr);
    sigaction(SIGINT, &Action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    modbus_t *Context = modbus_new_tcp("127.0.0.1", Port);
    modbus_mapping_t *Map = modbus_mapping_new(RegisterCount, RegisterCount, RegisterCount, RegisterCount);
    if (!Context || !Map) {
        std::fprintf(stderr, "QuilloDemoDevice: %s\n", modbus_strerror(errno));
        return 1;
    }
    const int Listener = modbus_tcp_listen(Context, 4);
    if (Listener < 0) {
        std::fprintf(stderr, "QuilloDemoDevice: cannot listen on 127.0.0.1:%d: %s\n", Port, modbus_strerror(errno));
        modbus_mapping_free(Map);
        modbus_free(Context);
        return 1;
    }

    const auto Start = std::chrono::steady_clock::now();
    Plant Demo;
    Demo.Update(Map, 0);
    std::printf("listening on 127.0.0.1:%d\n", ListenPort(Listener));
    std::fflush(stdout);

    std::vector<int> Clients;
    auto NextStep = Start + Step;
    std::vector<uint8_t> Query(MODBUS_TCP_MAX_ADU_LENGTH);
    while (!g_stop) {
        fd_set Read;
        FD_ZERO(&Read);
        FD_SET(Listener, &Read);
        int Highest = Listener;
        for (int Fd : Clients) {
            FD_SET(Fd, &Read);
            Highest = std::max(Highest, Fd);
        }
        const auto Now = std::chrono::steady_clock::now();
        const auto Wait = std::chrono::duration_cast<std::chrono::microseconds>(std::max(NextStep - Now, Now - Now));
        timeval Timeout{long(Wait.count() / 1000000), long(Wait.count() % 1000000)};
        const int Ready = select(Highest + 1, &Read, nullptr, nullptr, &Timeout);
        if (Ready < 0 && errno != EINTR)
            break;

        if (std::chrono::steady_clock::now() >= NextStep) {
            const double Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
            Demo.Update(Map, Seconds);
            NextStep += Step;
        }
        if (Ready <= 0)
            continue;

        if (FD_ISSET(Listener, &Read)) {
            const int Fd = accept(Listener, nullptr, nullptr);
            if (Fd >= 0)
                Clients.push_back(Fd);
        }
        for (auto It = Clients.begin(); It != Clients.end();) {
            if (!FD_ISSET(*It, &Read)) {
                ++It;
                continue;
            }
            modbus_set_socket(Context, *It);
            const int Length = modbus_receive(Context, Query.data());
            if (Length > 0) {
                modbus_reply(Context, Query.data(), Length, Map);
                ++It;
            } else if (Length == 0) {
                ++It; // a frame for another unit: nothing to answer
            } else {
                close(*It);
                It = Clients.erase(It);
            }
        }
    }

    for (int Fd : Clients)
        close(Fd);
    close(Listener);
    modbus_mapping_free(Map);
    modbus_free(Context);
    return 0;
}
