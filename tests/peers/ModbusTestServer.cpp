/*
 * Runs a Modbus TCP server for one client at a time: Run accepts a client, Serve answers it until
 * the connection ends, and Run then listens again. A request is received, logged, perhaps held,
 * and then treated by the mode in force at that moment. Stop and DropClient set a flag and wake
 * the thread, which waits on a pipe beside its socket. The register map, the mode and the log have
 * a mutex each, so a held answer blocks neither the register accessors nor the readers of the log.
 */
#include "ModbusTestServer.h"

#include <modbus/modbus.h>
#include <stdexcept>
#include <string>
#include <unistd.h>

ModbusTestServer::ModbusTestServer(int Size)
{
    m_map = modbus_mapping_new(Size, Size, Size, Size);
    if (!m_map)
        throw std::runtime_error("modbus_mapping_new failed");
}

ModbusTestServer::~ModbusTestServer()
{
    Stop();
    modbus_mapping_free(m_map);
}

void ModbusTestServer::Start(uint16_t Port)
{
    Stop();
    m_ctx = modbus_new_tcp("127.0.0.1", Port);
    if (!m_ctx)
        throw std::runtime_error("modbus_new_tcp failed");
    m_listenFd = modbus_tcp_listen(m_ctx, 4);
    if (m_listenFd < 0) {
        modbus_free(m_ctx);
        m_ctx = nullptr;
        throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(Port));
    }
    // With port 0 the system picks the number, so it is read back from the socket. Restart hands
    // it to Start again.
    m_port = PeerSocket::LocalPort(m_listenFd);
    m_stopping = false;
    m_dropClient = false;
    m_thread = std::thread([this] { Run(); });
}

void ModbusTestServer::Stop()
{
    // A joinable thread is the mark of a running server, which makes a repeated Stop do nothing.
    if (!m_thread.joinable())
        return;
    {
        // The flag is atomic, yet it is set under the mutex: otherwise it could change between the
        // test and the sleep in WaitWhileHeld, and the notification would be lost.
        std::lock_guard lock(m_modeMutex);
        m_stopping = true;
    }
    m_modeChanged.notify_all();
    m_wake.Wake();
    m_thread.join();
    // A wake still in the pipe would otherwise disturb the next run.
    m_wake.Drain();
    ::close(m_listenFd);
    m_listenFd = -1;
    modbus_free(m_ctx);
    m_ctx = nullptr;
}

void ModbusTestServer::SetMode(Mode Value)
{
    {
        std::lock_guard lock(m_modeMutex);
        m_mode = Value;
    }
    m_modeChanged.notify_all();
}

void ModbusTestServer::DropClient()
{
    m_dropClient = true;
    m_wake.Wake();
}

void ModbusTestServer::Run()
{
    while (!m_stopping) {
        if (!PeerSocket::WaitReadable(m_listenFd, m_wake)) {
            // No client is connected here, so a drop request has no target and must not hit the
            // next client.
            m_dropClient = false;
            continue;
        }
        // modbus_tcp_accept takes a pointer and may overwrite the descriptor; the copy keeps
        // m_listenFd intact for Stop.
        int listenFd = m_listenFd;
        if (modbus_tcp_accept(m_ctx, &listenFd) < 0)
            continue;
        ++m_accepted;
        Serve();
        modbus_close(m_ctx);
        m_dropClient = false;
    }
}

void ModbusTestServer::Serve()
{
    uint8_t query[MODBUS_TCP_MAX_ADU_LENGTH];
    for (;;) {
        if (!PeerSocket::WaitReadable(modbus_get_socket(m_ctx), m_wake)) {
            if (m_stopping || m_dropClient)
                return;
            continue;
        }
        const int length = modbus_receive(m_ctx, query);
        if (length < 0)
            return; // the client went away (or sent something that is no request)
        if (length == 0)
            continue;
        // Logged before the hold, so that WaitForRequests sees a request whose answer is still
        // held back.
        if (m_logging)
            Log(query, length);
        if (!WaitWhileHeld())
            return;
        // Read after the hold, so a held request is answered by the mode that released it.
        Mode mode;
        {
            std::lock_guard lock(m_modeMutex);
            mode = m_mode;
        }
        if (mode == Mode::Silent)
            continue;
        if (mode == Mode::IllegalFunction) {
            modbus_reply_exception(m_ctx, query, MODBUS_EXCEPTION_ILLEGAL_FUNCTION);
            continue;
        }
        std::lock_guard lock(m_mapMutex);
        modbus_reply(m_ctx, query, length, m_map);
    }
}

bool ModbusTestServer::WaitWhileHeld()
{
    std::unique_lock lock(m_modeMutex);
    m_modeChanged.wait(lock, [this] { return m_mode != Mode::Hold || m_stopping; });
    return !m_stopping;
}

void ModbusTestServer::Log(const uint8_t *Query, int Length)
{
    const int h = modbus_get_header_length(m_ctx); // 7: the MBAP header with the unit id
    if (Length < h + 5)
        return;
    const auto word = [Query](int offset) { return uint16_t(Query[offset] << 8 | Query[offset + 1]); };
    Request r;
    r.Transaction = word(0);
    r.Unit = Query[h - 1];
    r.Function = Query[h];
    r.Address = word(h + 1);
    r.Quantity = word(h + 3);
    // The second word of these two is the value: writing 300 to register 20 is logged with address
    // 20, quantity 1 and Values {300}.
    if (r.Function == 5 || r.Function == 6) {
        r.Values.push_back(r.Quantity);
        r.Quantity = 1;
    } else if (r.Function == 16) {
        // The values start behind the byte count at h + 5. The test against Length stops at the
        // bytes received, even if the quantity announces more.
        for (int i = 0; i < r.Quantity && h + 6 + 2 * i + 1 < Length; ++i)
            r.Values.push_back(word(h + 6 + 2 * i));
    }
    {
        std::lock_guard lock(m_logMutex);
        m_requests.push_back(std::move(r));
    }
    m_logged.notify_all();
}

void ModbusTestServer::SetHoldingRegister(int Address, uint16_t Value)
{
    std::lock_guard lock(m_mapMutex);
    m_map->tab_registers[Address] = Value;
}

uint16_t ModbusTestServer::HoldingRegister(int Address) const
{
    std::lock_guard lock(m_mapMutex);
    return m_map->tab_registers[Address];
}

void ModbusTestServer::SetInputRegister(int Address, uint16_t Value)
{
    std::lock_guard lock(m_mapMutex);
    m_map->tab_input_registers[Address] = Value;
}

void ModbusTestServer::SetCoil(int Address, bool Value)
{
    std::lock_guard lock(m_mapMutex);
    m_map->tab_bits[Address] = Value ? 1 : 0;
}

bool ModbusTestServer::Coil(int Address) const
{
    std::lock_guard lock(m_mapMutex);
    return m_map->tab_bits[Address] != 0;
}

void ModbusTestServer::SetDiscreteInput(int Address, bool Value)
{
    std::lock_guard lock(m_mapMutex);
    m_map->tab_input_bits[Address] = Value ? 1 : 0;
}

std::vector<ModbusTestServer::Request> ModbusTestServer::Requests() const
{
    std::lock_guard lock(m_logMutex);
    return m_requests;
}

void ModbusTestServer::ClearRequests()
{
    std::lock_guard lock(m_logMutex);
    m_requests.clear();
}

bool ModbusTestServer::WaitForRequests(size_t Count, std::chrono::milliseconds Timeout) const
{
    std::unique_lock lock(m_logMutex);
    // The condition is tested before the wait, so requests logged earlier count, back to the last
    // ClearRequests.
    return m_logged.wait_for(lock, Timeout, [&] { return m_requests.size() >= Count; });
}
