#pragma once
// The conversation that reads and saves the adapter's own settings: numbered parameters, one request per
// answer. Until the adapter first answers, parameter 0 is asked every tick. An answer counts only when it
// carries the parameter the chain waits on (and, after a write, the value written); a request left
// unanswered is sent again a few times, then the chain is given up as stalled.
#include "devices/zmsession.h"

#include <cstdint>
#include <functional>
#include <optional>

class AdapterConfigSession : public ZMSession {
    Q_OBJECT
  public:
    static constexpr int PARAM_COUNT = 7; // ids 0..6; param_idx 7 = the chain has finished
    static constexpr int PARAM_CAN_SPEED = 0;
    static constexpr int PARAM_RS232_SPEED = 4;
    static constexpr int PARAM_RS485_SPEED = 5;
    static constexpr int PARAM_SAVE_MARK = 6;
    static constexpr uint32_t SAVE_MARK_VALUE = 85;
    // A request in the middle of a chain left unanswered this long is sent again, this many times.
    static constexpr int CHAIN_REPLY_LIMIT_MS = 2000;
    static constexpr int CHAIN_RESENDS = 3;

    // What a save writes for a parameter the form shows; nothing = the parameter is read again instead.
    using SaveValue = std::function<std::optional<uint32_t>(int id)>;

    explicit AdapterConfigSession(QObject* parent = nullptr) : ZMSession(parent) {}

    // Asked when each parameter's turn in a save comes, so a save writes what is selected then.
    void set_save_value(SaveValue f) { save_value = std::move(f); }
    // While suspended (the adapter's firmware is being replaced) the tick does nothing.
    void set_suspended(bool on) { suspended = on; }

    // Starts the save chain from parameter 0.
    void start_save();

    int current_param() const { return param_idx; }
    bool is_saving() const { return save_mode == 1; }
    bool is_stalled() const { return stalled; }

    void on_config_value(const zm::t_device_config_param_value& value) override;
    void tick() override;

  signals:
    // The read chain's answer for parameter `id`.
    void value_read(int id, uint32_t value);
    void read_finished();
    void save_finished();
    // A save's write of `value` to parameter `id` was answered with that value.
    void value_written(int id, uint32_t value);
    // The chain was given up at `param` after its resends.
    void chain_stalled(int param, bool saving);
    // A stalled chain was answered after all, or a new save began: what was said about the stall no
    // longer holds.
    void stall_cleared();

  private:
    bool read_param(int id);
    bool write_param(int id, uint32_t value);
    // Writes the value to save, or reads the parameter when it has none; remembers what the answer must
    // carry.
    bool save_param(int id);
    // (Re)sends the request the chain waits on and starts its reply limit.
    void request_current();
    void check_stall();
    // True when the answer is the one the chain waits on. Anything else is logged and left without effect.
    bool answers_current(int id, uint32_t value) const;

    SaveValue save_value;
    int param_idx = 0;
    int save_mode = 0;
    // Set while the request the chain waits on is a write: its answer must carry this value.
    bool awaiting_write = false;
    uint32_t written_value = 0;
    qint64 request_time = 0;
    int resends = 0;
    bool stalled = false;
    bool suspended = false;
};
