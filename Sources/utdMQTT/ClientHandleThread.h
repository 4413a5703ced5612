#pragma once
// TClientHandleThread: the reader of one MQTT connection. It reads whatever the broker sends,
// cuts it into packets (a packet split across reads and read time-outs is completed later) and
// hands each read's packets to the UI thread in one posted call, where they are dispatched one at
// a time in arrival order. The reader goes on reading meanwhile, so a message costs it one wake-up,
// but it posts the next read's packets only after the UI thread has run the last ones: a broker
// that sends faster than the UI thread dispatches is held up in its socket, never queued here
// without bound. A handler's exception is swallowed and the next packet goes on. The reader ends when its connection ends or it is terminated, then
// tells its component, which marks itself inactive when that connection is still its current one.
// A terminated reader delivers nothing more.
#include "BaseThread.h"
#include "TdMqtt.h"
#include <memory>

struct TMQTTMessage;

class TClientHandleThread : public TBaseThread
{
public:
    TClientHandleThread(TTdMqtt *Owner, std::shared_ptr<TMqttSocket> Socket, TTdMqtt::THandlers Handlers);
    ~TClientHandleThread() override;

    const TMqttSocket *Socket() const { return FSocket.get(); }

protected:
    void Execute() override;
    // A stop cuts a waiting read short.
    void TerminatedSet() override;

private:
    struct TDelivery;
    struct TBatch;

    TTdMqtt *FOwner;
    std::shared_ptr<TMqttSocket> FSocket;
    std::shared_ptr<TDelivery> FDelivery; // the handlers and the state of the batch on its way
};
