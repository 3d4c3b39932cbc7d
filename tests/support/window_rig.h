#pragma once
// The tool as a technician starts it, without hardware: scripted prompts, the simulated adapter and the
// main window on its port. Tests open forms through the main window's buttons, as a user would.
#include "app/zmconfigtool.h"
#include "devices/zmdeviceholder.h"
#include "link/tchidexchanger.h"
#include "simlib/simulated_adapter.h"
#include "support/scripted_prompts.h"

#include <QPushButton>
#include <memory>

namespace zmtest {
struct WindowRig {
    ScriptedPrompts prompts;
    zmsim::SimControl sim;
    std::unique_ptr<ZMConfigTool> win;

    // With blocking reads the simulated adapter waits out a read's time-out like a real one (for tests
    // that run the worker thread).
    explicit WindowRig(bool blocking_reads = false) {
        if (blocking_reads)
            sim.set([](zmsim::SimAdapterState& s) { s.blocking_reads = true; });
        win = std::make_unique<ZMConfigTool>(sim.port());
    }
    ~WindowRig() {
        sim.set([](zmsim::SimAdapterState& s) { s.blocking_reads = false; });
        win.reset();
    }

    // Opens the link as the idle timer would; the test delivers packets with pump() instead of the worker.
    void connect_link() { win->exchanger()->Connect(); }
    // Delivers what the adapter has queued, as the worker thread would.
    void pump() {
        while (win->exchanger()->loop_pass() == tcBaseExchanger::Pass::Busy) {
        }
    }
    QPushButton* button(const char* name) { return win->findChild<QPushButton*>(QString::fromLatin1(name)); }
    // Clicks a device button and returns the form the holder then shows (nullptr when none opened).
    template <class Form> Form* open(const char* button_name) {
        button(button_name)->click();
        return win->holder() ? qobject_cast<Form*>(win->holder()->device()) : nullptr;
    }
};
} // namespace zmtest
