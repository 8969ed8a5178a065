// A view without a window: a host that records what the view asks of its
// window, and a data store with a plain background of any size.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "editor/core/app.h"
#include "editor/core/tests/doc_test_support.h"
#include "editor/core/view.h"

namespace tessaro::test {

class RecordingHost : public ViewHost {
public:
    MapPoint CursorPosition() override { return cursor; }
    void Invalidate() override { ++invalidations; }
    void UpdateNow() override { ++updates; }
    void CanvasChanged() override { ++canvasChanges; }
    void ScrollBarsChanged() override { ++barChanges; }
    void SetZoomText(const std::string& text) override { zoomText = text; }
    void SetWaitCursor(bool on) override { waitCursor += on ? 1 : 0; }
    void SetModeCursor(ViewCursor c) override { cursorShape = c; }
    void HoldMouse(bool on) override {
        held = on;
        holds += on ? 1 : 0;
    }
    bool OpenMeterDialog() override {
        ++meterDialogs;
        return true;
    }

    MapPoint cursor;
    int invalidations = 0, updates = 0, canvasChanges = 0, barChanges = 0, waitCursor = 0;
    bool held = false;  // the mouse is captured
    int holds = 0, meterDialogs = 0;
    std::string zoomText;
    ViewCursor cursorShape = ViewCursor::Arrow;
};

// The view is made in SetUp and gone before the settings file goes, since it
// stores its colours when destroyed.
class ViewTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        view = std::make_unique<CTessaroView>(app);
        view->SetHost(&host);
        Resize(clientWidth, clientHeight);
    }
    void TearDown() override {
        view.reset();
        StoreTest::TearDown();
    }

    // A client area of w x h, as a window's first sizes give it.
    void Resize(int w, int h) {
        view->OnInitialUpdate(w, h);
        view->OnSize(w, h);
    }

    // A plain w x h background, taken up by the view as a document's would be.
    void Background(int w, int h, uint32_t colour = 0x00808080) {
        CImageBuffer image;
        ASSERT_TRUE(image.MakeSolid(w, h, colour));
        app.SetBackground(std::move(image), "background.tga");
        view->SyncBackground();
    }

    int clientWidth = 416, clientHeight = 316;  // an area of 400 x 300
    CTessaroApp app;
    RecordingHost host;
    std::unique_ptr<CTessaroView> view;
};

}  // namespace tessaro::test
