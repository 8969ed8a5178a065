#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scripted_platform.h"
#include "xwlib/core/events.h"
#include "xwlib/core/timers.h"
#include "xwlib/xwlib.h"

using xw::testing::ScriptedPlatform;

namespace {

std::vector<std::string> g_calls;
int g_result = 0;

// The callback of the windows below: notes who got what and answers g_result.
template <char Name>
int Record(int code) {
    g_calls.push_back(std::string(1, Name) + ":" + std::to_string(code) +
                      (XwCurrentWindow ? " drawing" : ""));
    return g_result;
}

// Marks a message that follows a swallowed one.
constexpr int kSentinel = EV_BUTSTATE;

class EventLoop : public ::testing::Test {
protected:
    void SetUp() override {
        g_calls.clear();
        g_result = 0;
        a.callback = Record<'a'>;
        child.callback = Record<'c'>;
        b.callback = Record<'b'>;
        XwAddChild(&a, &child);
        XwFirstWindow = &a;
    }
    void TearDown() override {
        std::free(a.children);
        XwFirstWindow = nullptr;
        XwCurrentWindow = nullptr;
    }
    XwWindow a{}, child{}, b{}, bare{};
    ScriptedPlatform platform;
};

struct ModalRow {
    const char* name;
    char modal;   // '0', '-' (-1), 'a' or 'b'
    char window;  // 'a', 'c' (child of a), 'b', 'n' (no callback), '0' (none)
    int code;
    int result;    // of the callback
    int returned;  // from XwNextEvent
    const char* calls;
};

TEST_F(EventLoop, ModalDecisionTable) {
    const ModalRow rows[] = {
        {"callback result is returned", '0', 'a', EV_SELECT, 42, 42, "a:771"},
        {"callback returning 0 returns 0", '0', 'a', EV_SELECT, 0, 0, "a:771"},
        // EV_CONFIG and EV_EXPOSE as results make the loop wait for the next event.
        {"expose result waits", '0', 'a', EV_MOVE, EV_EXPOSE, kSentinel, "a:770"},
        {"config result waits", '0', 'a', EV_MOVE, EV_CONFIG, kSentinel, "a:770"},
        {"-1 returns without callbacks", '-', 'a', EV_SELECT, 5, EV_SELECT, ""},
        {"no callback returns the code", '0', 'n', 'x', 5, 'x', ""},
        {"no window returns the code", '0', '0', EV_MOVE, 5, EV_MOVE, ""},
        {"descendant of the modal window is inside", 'a', 'c', EV_SELECT, 9, 9, "c:771"},
        // Outside the modal window a click and a close request are swallowed...
        {"outside click swallowed", 'a', 'b', EV_SELECT, 9, kSentinel, ""},
        {"outside close swallowed", 'a', 'b', EV_KILLWIN, 9, kSentinel, ""},
        // ...and everything else comes back without its callback.
        {"outside key returned", 'a', 'b', 'k', 9, 'k', ""},
        {"modal parent is outside its child", 'c', 'a', EV_MOVE, 9, EV_MOVE, ""},
    };
    for (const ModalRow& row : rows) {
        g_calls.clear();
        g_result = row.result;
        auto pick = [&](char c) -> XwWindow* {
            switch (c) {
                case 'a':
                    return &a;
                case 'b':
                    return &b;
                case 'c':
                    return &child;
                case 'n':
                    return &bare;
                default:
                    return nullptr;
            }
        };
        platform.messages.clear();
        platform.Add(pick(row.window), row.code);
        platform.Add(&bare, kSentinel);
        const int got = row.modal == '0'   ? XwNextEvent(0)
                        : row.modal == '-' ? XwNextEvent(-1)
                                           : XwNextEvent(pick(row.modal));
        EXPECT_EQ(got, row.returned) << row.name;
        std::string calls;
        for (const auto& c : g_calls) calls += (calls.empty() ? "" : ",") + c;
        EXPECT_EQ(calls, row.calls) << row.name;
    }
}

TEST_F(EventLoop, EventsHandedAtOnceReachTheCallbackOnce) {
    g_result = 7;
    platform.Add(&a, EV_EXPOSE, 0, 0, true);
    platform.Add(&a, EV_VALUECHANGING, 0, 0, true);
    platform.Add(&bare, kSentinel);
    EXPECT_EQ(XwNextEvent(0), kSentinel);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a:769", "a:792"}));
    // A window without a callback still gets the event returned.
    platform.Add(&bare, EV_EXPOSE, 0, 0, true);
    EXPECT_EQ(XwNextEvent(0), EV_EXPOSE);
}

TEST_F(EventLoop, CallbacksRunWithoutADrawingWindowWhichComesBackAfterwards) {
    XwCurrentWindow = &b;
    platform.Add(&a, EV_SELECT);
    g_result = 1;
    XwNextEvent(0);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a:771"}));
    EXPECT_EQ(XwCurrentWindow, &b);
}

TEST_F(EventLoop, PostedEventsComeBeforeMessagesAndDieWithTheirWindow) {
    platform.Add(&bare, EV_MOVE);
    XwEvent.state = 0x40;
    XwPostEvent(&bare, EV_NOTIFY, 12, 3, 1);
    XwPostEvent(&b, EV_NOTIFY, 13, 4, 0);
    xw::ForgetEventsOf(&b);
    EXPECT_EQ(XwNextEvent(-1), EV_NOTIFY);
    EXPECT_EQ(XwEvent.window, &bare);
    EXPECT_EQ(XwEvent.id, 12);
    EXPECT_EQ(XwEvent.value, 3);
    EXPECT_EQ(XwEvent.extra, 1);
    EXPECT_EQ(XwEvent.state, 0x40u);  // a copy of the whole record
    EXPECT_EQ(XwNextEvent(-1), EV_MOVE);
}

TEST_F(EventLoop, TimersComeLastAndGoToTheirWindowsCallback) {
    ASSERT_EQ(XwTimer(&bare, 5, 100), 1);
    ASSERT_EQ(XwTimer(&a, 6, 250), 1);
    platform.Add(&bare, EV_MOVE);
    EXPECT_EQ(XwNextEvent(0), EV_MOVE);  // input first, though no time passes
    // The loop waits for the first timer, returns it (no callback) ...
    EXPECT_EQ(XwNextEvent(0), EV_TIMER);
    EXPECT_EQ(XwEvent.window, &bare);
    EXPECT_EQ(XwEvent.value, 5);
    EXPECT_EQ(platform.now, 1100u);
    EXPECT_EQ(XwNextEvent(0), EV_TIMER);  // 1200
    // ... and at 250 ms the other one goes to a's callback, even for -1.
    EXPECT_EQ(XwNextEvent(-1), EV_TIMER);  // 1300; a's fired at 1250 on the way
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a:779"}));
}

TEST_F(EventLoop, TimersAreMatchedBySlotNotById) {
    ASSERT_EQ(XwTimer(&bare, 9, 100), 1);
    ASSERT_EQ(XwTimer(&b, 9, 150), 1);  // the same id for another window
    EXPECT_EQ(XwNextEvent(0), EV_TIMER);
    EXPECT_EQ(XwEvent.window, &bare);
    // b's timer goes to b's callback at 1150 (its answer is ignored), bare's
    // comes back at 1200.
    EXPECT_EQ(XwNextEvent(0), EV_TIMER);
    EXPECT_EQ(XwEvent.window, &bare);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"b:779"}));
    XwTimer(&b, 9, 0);  // killing b's leaves bare's running
    EXPECT_EQ(XwNextEvent(0), EV_TIMER);
    EXPECT_EQ(XwEvent.window, &bare);
    EXPECT_EQ(g_calls.size(), 1u);
}

TEST_F(EventLoop, TimerTableHoldsThirtyTwo) {
    XwWindow windows[33]{};
    for (int i = 0; i < 32; ++i) ASSERT_EQ(XwTimer(&windows[i], 1, 50), 1) << i;
    EXPECT_EQ(XwTimer(&windows[32], 1, 50), 0);
    EXPECT_EQ(XwTimer(&windows[3], 1, 80), 1);  // restarting its own slot still works
    XwTimer(&windows[3], 0, 0);                 // id 0 kills all of a window's timers
    EXPECT_EQ(XwTimer(&windows[32], 1, 50), 1);
    xw::Timers().Clear();
}

TEST_F(EventLoop, TimerWithoutWindowBelongsToTheFirstWindow) {
    a.callback = nullptr;
    ASSERT_EQ(XwTimer(nullptr, 3, 20), 1);
    EXPECT_EQ(XwNextEvent(-1), EV_TIMER);
    EXPECT_EQ(XwEvent.window, &a);
}

TEST_F(EventLoop, TextEditGainSelectsTheFieldsText) {
    platform.Add(&bare, EV_TEXTEDIT, 1, 21);
    platform.Add(&bare, EV_TEXTEDIT, 0, 22);
    XwNextEvent(0);
    XwNextEvent(0);
    ASSERT_EQ(platform.selected.size(), 1u);
    EXPECT_EQ(platform.selected[0].first, &bare);
    EXPECT_EQ(platform.selected[0].second, 21);
}

TEST_F(EventLoop, PollTakesOneMessageAndBeepsAtClicksOutside) {
    EXPECT_EQ(XwPollEvent(0, 1), 0);  // nothing waits
    g_result = 33;
    platform.Add(&a, EV_SELECT);
    EXPECT_EQ(XwPollEvent(0, 1), 33);
    platform.Add(&a, EV_SELECT);
    EXPECT_EQ(XwPollEvent(0, 0), EV_SELECT);  // call 0: no callback
    platform.Add(&b, EV_SELECT);
    EXPECT_EQ(XwPollEvent(&a, 1), EV_SELECT);
    EXPECT_EQ(platform.beeps, (std::vector<std::pair<int, int>>{{-1, 200}}));
    EXPECT_EQ(g_calls.size(), 1u);
    // Timers are left for the event loop.
    XwTimer(&bare, 1, 10);
    platform.now += 50;
    EXPECT_EQ(XwPollEvent(0, 1), 0);
}

TEST_F(EventLoop, FlushStopsWhenACallbackAnswersZero) {
    g_result = 0;
    platform.Add(&a, EV_SELECT);
    platform.Add(&a, EV_SELECT);
    XwFlushEvents(0, 1);
    EXPECT_EQ(platform.messages.size(), 1u);
    XwFlushEvents(0, 0);
    EXPECT_TRUE(platform.messages.empty());
}

TEST_F(EventLoop, QuitEndsTheProgram) {
    EXPECT_EXIT(
        {
            xw::PostQuit();
            XwNextEvent(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(DoubleClick, WithinTwoHundredAndTwentyMillisecondsOnTheSameRectangle) {
    uint32_t last = 0;
    struct Click {
        uint32_t time;
        int id;
        int twice;
    };
    // Each click is tested against the one before it.
    const Click clicks[] = {
        {10000, 219, 0}, {10219, 219, 1},  // 219 ms apart
        {20000, 219, 0}, {20220, 219, 0},  // 220 ms apart
        {30000, 1, 0},   {30010, 2, 0},    // another rectangle
    };
    for (const Click& c : clicks) {
        XwEvent.time = c.time;
        XwEvent.id = c.id;
        EXPECT_EQ(XwDoubleClick(&last), c.twice) << c.time;
        EXPECT_EQ(last, c.time);
    }
}

TEST(PointerIn, EdgesAreOutside) {
    XwEvent.win_x = 10;
    XwEvent.win_y = 20;
    EXPECT_EQ(XwPointerIn(9, 19, 5, 5), 1);
    EXPECT_EQ(XwPointerIn(10, 19, 5, 5), 0);  // on the left edge
    EXPECT_EQ(XwPointerIn(9, 20, 5, 5), 0);   // on the top edge
    EXPECT_EQ(XwPointerIn(5, 15, 5, 10), 0);  // x + width is outside too
}

}  // namespace
