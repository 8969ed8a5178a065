// A platform whose messages are a script: each one fills the event record as
// the window procedure would. Time moves only when the loop waits.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "xwlib/core/events.h"
#include "xwlib/core/platform.h"
#include "xwlib/core/timers.h"
#include "xwlib/core/toolkit.h"

namespace xw::testing {

class ScriptedPlatform : public Platform {
public:
    struct Message {
        XwEventRecord event{};
        bool handed = false;  // given to the callback by the window procedure
    };

    ScriptedPlatform() {
        SetPlatform(this);
        Timers().Clear();
        ClearPosted();
    }
    ~ScriptedPlatform() override { SetPlatform(nullptr); }

    // A message of `code` for `window`; handed ones call the callback now.
    void Add(XwWindow* window, int code, intptr_t value = 0, int id = 0, bool handed = false) {
        Message m;
        m.event.window = window;
        m.event.code = code;
        m.event.value = value;
        m.event.id = id;
        m.handed = handed;
        messages.push_back(m);
    }

    bool Pending() override { return !messages.empty(); }
    void Wait(int64_t timeout_ms) override {
        waits.push_back(timeout_ms);
        // Nothing more will come: a wait without a timer ends the test.
        if (timeout_ms < 0) throw std::runtime_error("waited forever");
        now += static_cast<uint64_t>(timeout_ms);
    }
    bool Dispatch() override {
        Message m = messages.front();
        messages.pop_front();
        XwEvent = m.event;
        if (m.handed && m.event.window && m.event.window->callback)
            m.event.window->callback(m.event.code);
        return m.handed;
    }
    uint64_t Now() override { return now; }
    void Beep(int frequency, int ms) override { beeps.push_back({frequency, ms}); }
    void SelectText(XwWindow* window, int id) override { selected.push_back({window, id}); }
    void ShowError(const char* text) override { errors.emplace_back(text); }

    std::deque<Message> messages;
    uint64_t now = 1000;
    std::vector<int64_t> waits;
    std::vector<std::pair<int, int>> beeps;
    std::vector<std::pair<XwWindow*, int>> selected;
    std::vector<std::string> errors;
};

}  // namespace xw::testing
