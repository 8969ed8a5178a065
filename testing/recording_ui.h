// A Ui for tests: records every request and answers messages from a script.
// Header-only so that a test needs nothing but the editor core beside it.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "editor/core/ui.h"

namespace kex::testing {

class RecordingUi : public tessaro::Ui {
public:
    struct Shown {
        int id;  // 0 for a text of its own
        std::string text;
        tessaro::MsgButtons buttons;
        tessaro::MsgIcon icon;
        bool operator==(const Shown&) const = default;
    };

    // Installs itself as the core's UI for its lifetime.
    RecordingUi() { tessaro::SetUi(this); }
    ~RecordingUi() override { tessaro::SetUi(nullptr); }
    RecordingUi(const RecordingUi&) = delete;
    RecordingUi& operator=(const RecordingUi&) = delete;

    // Answers for the next messages, in order; once used up, every message gets Ok.
    void Answer(tessaro::MsgAnswer a) { answers_.push_back(a); }

    tessaro::MsgAnswer Message(int id, tessaro::MsgButtons b, tessaro::MsgIcon i) override {
        messages.push_back({id, {}, b, i});
        return Next();
    }
    tessaro::MsgAnswer MessageText(const std::string& text, tessaro::MsgButtons b,
                                   tessaro::MsgIcon i) override {
        messages.push_back({0, text, b, i});
        return Next();
    }
    void SetStatusText(const std::string& text) override { statusTexts.push_back(text); }
    void BeginProgress(int range) override { progressRanges.push_back(range); }
    void StepProgress() override { ++progressSteps; }
    void EndProgress() override { ++progressEnds; }
    void Redraw() override { ++redraws; }
    bool RequestSelectMode() override { return selectModeAnswer; }

    // Ids of the messages shown so far, in order.
    std::vector<int> MessageIds() const {
        std::vector<int> ids;
        for (const auto& m : messages) ids.push_back(m.id);
        return ids;
    }
    // Progress bars begun and not yet ended.
    int OpenProgress() const { return static_cast<int>(progressRanges.size()) - progressEnds; }
    // Forgets what was recorded (not the scripted answers).
    void Clear() {
        messages.clear();
        statusTexts.clear();
        progressRanges.clear();
        progressSteps = progressEnds = redraws = 0;
    }

    std::vector<Shown> messages;
    std::vector<std::string> statusTexts;
    std::vector<int> progressRanges;
    int progressSteps = 0;
    int progressEnds = 0;
    int redraws = 0;
    bool selectModeAnswer = true;

private:
    tessaro::MsgAnswer Next() {
        if (answers_.empty()) return tessaro::MsgAnswer::Ok;
        const tessaro::MsgAnswer a = answers_.front();
        answers_.pop_front();
        return a;
    }
    std::deque<tessaro::MsgAnswer> answers_;
};

}  // namespace kex::testing
