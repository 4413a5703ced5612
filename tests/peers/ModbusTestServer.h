#pragma once
// A Modbus TCP server built on libmodbus for tests and benchmarks: it listens on 127.0.0.1
// (port 0 picks a free port), serves one client at a time in its own thread, logs every request
// and answers from its register map (addresses 0 to Size - 1 of each table; any other address
// gets a genuine "Illegal Address"). It can be stopped and started again on the same port.
#include "PeerSocket.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

typedef struct _modbus modbus_t;
typedef struct _modbus_mapping_t modbus_mapping_t;

class ModbusTestServer
{
public:
    enum class Mode {
        Answer,          // libmodbus answers from the register map
        IllegalFunction, // every request gets exception 1
        Silent,          // requests are read and never answered
        Hold,            // answers wait until the mode changes (late answers)
    };

    // One logged request. Functions 5 and 6 log a quantity of 1 and the value field as Values[0].
    struct Request
    {
        uint16_t Transaction = 0;
        uint8_t Unit = 0;
        uint8_t Function = 0;
        uint16_t Address = 0;
        uint16_t Quantity = 0;
        std::vector<uint16_t> Values;
    };

    explicit ModbusTestServer(int Size = 1000);
    ~ModbusTestServer();
    ModbusTestServer(const ModbusTestServer &) = delete;
    ModbusTestServer &operator=(const ModbusTestServer &) = delete;

    // Throws std::runtime_error when the port cannot be had.
    void Start(uint16_t Port = 0);
    // Closes the client connection and the listening socket and ends the thread.
    void Stop();
    void Restart() { Stop(); Start(m_port); }
    uint16_t Port() const { return m_port; }

    void SetMode(Mode Value);
    // Closes the current client's connection; the server goes on listening.
    void DropClient();
    // Clients accepted since construction.
    int Accepted() const { return m_accepted.load(); }

    void SetHoldingRegister(int Address, uint16_t Value);
    uint16_t HoldingRegister(int Address) const;
    void SetInputRegister(int Address, uint16_t Value);
    void SetCoil(int Address, bool Value);
    bool Coil(int Address) const;
    void SetDiscreteInput(int Address, bool Value);

    // Requests are logged unless switched off (a benchmark would measure the log's growth).
    void SetLogging(bool On) { m_logging = On; }
    std::vector<Request> Requests() const;
    void ClearRequests();
    // Waits (at most Timeout, a generous bound) until Count requests have been logged.
    bool WaitForRequests(size_t Count, std::chrono::milliseconds Timeout = std::chrono::seconds(10)) const;

private:
    void Run();
    void Serve();
    void Log(const uint8_t *Query, int Length);
    bool WaitWhileHeld();

    modbus_t *m_ctx = nullptr;
    modbus_mapping_t *m_map = nullptr;
    mutable std::mutex m_mapMutex;
    int m_listenFd = -1;
    uint16_t m_port = 0;
    std::thread m_thread;
    PeerSocket::WakePipe m_wake;
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_dropClient{false};
    std::atomic<int> m_accepted{0};
    std::atomic<bool> m_logging{true};

    std::mutex m_modeMutex;
    std::condition_variable m_modeChanged;
    Mode m_mode = Mode::Answer;

    mutable std::mutex m_logMutex;
    mutable std::condition_variable m_logged;
    std::vector<Request> m_requests;
};
