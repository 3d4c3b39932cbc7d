#pragma once
// What a form switches on to read replies out of serial-bus bytes (the LLS framer).
// The base form feeds it every received chunk and ticks it, without knowing the protocol behind it.
#include <cstdint>

class t_bus_reply_hook {
  public:
    virtual ~t_bus_reply_hook() = default;
    // Takes one received chunk; true when it completed a reply that deliver() hands to the form.
    virtual bool take(const uint8_t* data, int len) = 0;
    // Hands the completed reply to the form. Called after take() has settled the parser's state, so a
    // handler that spins an event loop may take the next chunk.
    virtual void deliver() = 0;
    // Every idle tick: forget a partial reply (or an open request) past its time limit.
    virtual void expire() = 0;
};
