// Writing from the image buffer through the host, with the row recorder
// plug-in (which stores raw rows and fails on request) as the format.
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "editor/core/image_buffer.h"
#include "editor/core/image_io.h"
#include "editor/core/quarter_turn.h"
#include "editor/core/strings.h"
#include "editor/core/tests/image_test_support.h"
#include "testing/byte_writer.h"

namespace tessaro::test {
namespace {

// The environment switches of the recorder, set for one scope.
class Env {
public:
    Env(const char* name, const char* value) : name_(name) { setenv(name, value, 1); }
    ~Env() { unsetenv(name_); }

private:
    const char* name_;
};

class SaveTest : public RowlogTest {
protected:
    void SetUp() override {
        RowlogTest::SetUp();
        ASSERT_EQ(image.Load(Synthetic("src", 40, 20)), 1);
    }
    // Reads back what the recorder wrote.
    CImageBuffer ReadBack(const std::string& path) {
        CImageBuffer b;
        EXPECT_EQ(b.Load(path), 1) << path;
        return b;
    }
    CImageBuffer image;
};

TEST_F(SaveTest, FullSizeWritesEveryPixel) {
    for (auto [w, h] : {std::pair{0, 0}, {0, 7}, {9, 0}}) {
        const std::string out = dir.file("full.rec");
        ASSERT_TRUE(image.Save(out, w, h));
        const CImageBuffer back = ReadBack(out);
        ASSERT_EQ(back.Width(), 40);
        ASSERT_EQ(back.Height(), 20);
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 40; ++x) ASSERT_EQ(PixelAt(back, x, y), SyntheticAt(x, y));
        }
    }
    EXPECT_EQ(ui.progressRanges.back(), 20);
    EXPECT_EQ(ui.OpenProgress(), 0);
}

// The name field holds the target path, cut to 39 characters.
TEST_F(SaveTest, LongTargetPathIsCutIntoTheNameField) {
    const std::string out = dir.file(std::string(60, 'n') + ".rec");
    ASSERT_TRUE(image.Save(out, 0, 0));
    std::ifstream log(out + ".log");
    std::string line;
    std::getline(log, line);
    EXPECT_EQ(line, "name " + out.substr(0, 39));
}

TEST_F(SaveTest, RefusesWhatItCannotWrite) {
    CImageBuffer empty;
    EXPECT_FALSE(empty.Save(dir.file("e.rec"), 0, 0));
    EXPECT_FALSE(empty.SaveRotated(90, dir.file("e.rec")));
    EXPECT_FALSE(image.Save("", 0, 0));
    EXPECT_FALSE(image.Save(dir.file("n.rec"), -1, 5));
    EXPECT_FALSE(image.Save(dir.file("n.rec"), 100000, 100000));  // beyond any buffer
    EXPECT_FALSE(
        image.Save(dir.file("n.rec"), INT_MAX, INT_MAX));  // a size check that cannot overflow
    const double nan = std::nan("");
    EXPECT_FALSE(image.SaveRotated(nan, dir.file("n.rec")));
    EXPECT_FALSE(image.SaveRotated(INFINITY, dir.file("n.rec")));
    EXPECT_EQ(Images(), std::vector<std::string>{"src.rec"});
    EXPECT_TRUE(ui.messages.empty());
}

// A write that fails anywhere reports failure and leaves the old target.
TEST_F(SaveTest, FailuresKeepTheTargetAndReportFalse) {
    const struct {
        const char* env;
        const char* value;
        bool colorsMessage;
    } cases[] = {
        {"ROWLOG_WRITEINFO_ERRNO", "3004", true}, {"ROWLOG_WRITEINFO_ERRNO", "3001", false},
        {"ROWLOG_FAIL_WRITE_ROW", "0", false},    {"ROWLOG_FAIL_WRITE_ROW", "5", false},
        {"ROWLOG_CLOSE_FAILS", "1", false},
    };
    const std::string target = dir.file("target.rec");
    for (const auto& c : cases) {
        for (int form = 0; form < 4; ++form) {
            SCOPED_TRACE(testing::Message() << c.env << "=" << c.value << " form " << form);
            kex::testing::WriteFile(target, "old contents");
            ui.messages.clear();
            Env env(c.env, c.value);
            bool ok = true;
            switch (form) {
                case 0:
                    ok = image.Save(target, 0, 0);
                    break;
                case 1:
                    ok = image.Save(target, 20, 10);
                    break;
                case 2:
                    ok = image.SaveRotated(90, target);
                    break;
                case 3:
                    ok = image.SaveRotated(30, target);
                    break;
            }
            EXPECT_FALSE(ok);
            if (std::string(c.env) != "ROWLOG_CLOSE_FAILS") {
                const auto bytes = kex::testing::ReadFile(target);
                EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "old contents");
            }
            EXPECT_EQ(Images(), (std::vector<std::string>{"src.rec", "target.rec"}));
            if (c.colorsMessage) {
                ASSERT_EQ(ui.messages.size(), 1u);
                EXPECT_EQ(ui.messages[0].id, IDS_BAD_WRITE_INFO);
                EXPECT_EQ(ui.messages[0].icon, MsgIcon::Error);
            } else {
                EXPECT_TRUE(ui.messages.empty());
            }
            EXPECT_EQ(ui.OpenProgress(), 0);
        }
    }
}

TEST_F(SaveTest, OpenFailures) {
    const std::string nowhere = dir.file("no/such/dir/x.rec");
    EXPECT_FALSE(image.Save(nowhere, 0, 0));
    EXPECT_TRUE(ui.messages.empty());  // Save leaves the message to its caller
    EXPECT_FALSE(image.SaveRotated(90, nowhere));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].id, IDS_FILE_OPEN_ERROR);
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::None);
}

// A UI that uses errno as a toolkit does: every message and every step of the
// progress bar leaves it changed.
class BusyUi : public RecordingUi {
public:
    MsgAnswer Message(int id, MsgButtons b, MsgIcon i) override {
        return Busy(RecordingUi::Message(id, b, i));
    }
    MsgAnswer MessageText(const std::string& text, MsgButtons b, MsgIcon i) override {
        return Busy(RecordingUi::MessageText(text, b, i));
    }
    void StepProgress() override { Busy(MsgAnswer::Ok); }
    void EndProgress() override { Busy(MsgAnswer::Ok); }

private:
    static MsgAnswer Busy(MsgAnswer a) {
        errno = EAGAIN;
        return a;
    }
};

// The cause of a write that failed is what errno holds when the writer
// returns, however the messages and the progress bar used it since.
TEST_F(SaveTest, AFailedWriteLeavesItsCauseInErrno) {
    kex::testing::WriteFile(dir.file("plain"), "a file");
    const struct {
        const char* what;
        std::string target;
        const char* env;
        const char* value;
        int error;
    } cases[] = {
        {"no such folder", dir.file("no/such/x.rec"), nullptr, nullptr, ENOENT},
        {"a part of the path is a file", dir.file("plain/x.rec"), nullptr, nullptr, ENOTDIR},
        {"the info refused", dir.file("x.rec"), "ROWLOG_WRITEINFO_ERRNO", "3004", OXA_ERR_COLORS},
        {"a row refused without a cause", dir.file("x.rec"), "ROWLOG_FAIL_WRITE_ROW", "3", 0},
    };
    BusyUi busy;
    for (const auto& c : cases) {
        for (const bool turned : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.what << (turned ? ", turned" : ", saved"));
            std::optional<Env> env;
            if (c.env) env.emplace(c.env, c.value);
            errno = EAGAIN;
            EXPECT_FALSE(turned ? image.SaveRotated(90, c.target) : image.Save(c.target, 0, 0));
            EXPECT_EQ(errno, c.error);
        }
    }
    EXPECT_EQ(Images(), (std::vector<std::string>{"plain", "src.rec"}));
}

TEST_F(SaveTest, QuarterTurnsMoveEveryPixelExactly) {
    for (double degrees : {90.0, 180.0, 270.0, -90.0, 450.0, 0.0, 360.0}) {
        SCOPED_TRACE(degrees);
        const int turns = QuarterTurnsOf(degrees);
        const std::string out = dir.file("turned.rec");
        ASSERT_TRUE(image.SaveRotated(degrees, out));
        const CImageBuffer back = ReadBack(out);
        ASSERT_EQ(back.Width(), (turns & 1) ? 20 : 40);
        ASSERT_EQ(back.Height(), (turns & 1) ? 40 : 20);
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 40; ++x) {
                const QuarterTurnPoint p = QuarterTurn(turns, x, y, 40, 20);
                ASSERT_EQ(PixelAt(back, p.x, p.y), SyntheticAt(x, y)) << x << "," << y;
            }
        }
    }
    EXPECT_EQ(image.Width(), 40);  // the buffer itself is not turned
}

TEST_F(SaveTest, FreeAngleFillsTheCornersWithGrey) {
    const std::string out = dir.file("free.rec");
    ASSERT_TRUE(image.SaveRotated(45, out));
    const CImageBuffer back = ReadBack(out);
    // Corners (0,0), (28,28), (14,42), (-14,14): 42 x 42.
    ASSERT_EQ(back.Width(), 42);
    ASSERT_EQ(back.Height(), 42);
    const Rgb grey{192, 192, 192};
    for (auto [x, y] : {std::pair{0, 0}, {41, 0}, {0, 41}, {41, 41}}) {
        EXPECT_EQ(PixelAt(back, x, y), grey) << x << "," << y;
    }
    // The source's top-left corner sits at x = 14 of the top row; its pixels
    // lie inside the output.
    EXPECT_EQ(PixelAt(back, 14, 0), SyntheticAt(0, 0));
    EXPECT_EQ(PixelAt(back, 15, 2), SyntheticAt(1, 1));
}

// Through the build's plug-ins: Stork public stores a resolution, TARGA none.
class SaveResolutionTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* plugin : {"/lumbra.so", "/ivrel.so"})
            ASSERT_TRUE(kex::testing::FileExists(kex::testing::PluginDir() + plugin)) << plugin;
        oxa::testing::ResetFormatTable(kex::testing::PluginDir().c_str());
    }
    void TearDown() override { oxa::testing::ResetFormatTable(nullptr); }

    // A grey 12 x 8 Stork public image with these pixels per metre, loaded.
    CImageBuffer StorkImage(int32_t perMetreX, int32_t perMetreY) {
        kex::testing::ByteWriter file;
        file.Zeros(4).I32LE(8).I32LE(12).Zeros(4).I32LE(perMetreY).I32LE(perMetreX);
        file.Zeros(8).U16LE(1).Zeros(66);
        for (int i = 0; i < 12 * 8; ++i) file.U8(static_cast<unsigned>(i * 2));
        const std::string path = dir.file("source.pub");
        kex::testing::WriteFile(path, file.bytes);
        CImageBuffer b;
        EXPECT_EQ(b.Load(path), 1);
        return b;
    }

    kex::testing::TempDir dir;
    RecordingUi ui;
};

// The file keeps the picture's real size: its resolutions, divided by the
// sampling step of a box; one that tells no size is stored as none.
TEST_F(SaveResolutionTest, StorkPublicKeepsTheResolution) {
    const struct {
        const char* name;
        int32_t perMetreX, perMetreY;
        int boxWidth, boxHeight;
        int32_t writtenX, writtenY;
    } cases[] = {
        {"full size", 4000, 12500, 0, 0, 4000, 12500},
        {"thousandths kept", 11810, 1001, 0, 0, 11810, 1001},
        {"half size", 4000, 12500, 6, 4, 2000, 6250},
        {"double size", 4000, 12500, 24, 16, 8000, 25000},
        {"none in the source", 0, 0, 0, 0, 10000, 10000},
        {"negative", -4000, 12500, 0, 0, 0, 12500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CImageBuffer image = StorkImage(c.perMetreX, c.perMetreY);
        const std::string out = dir.file("out.pub");
        ASSERT_TRUE(image.Save(out, c.boxWidth, c.boxHeight));
        const auto file = kex::testing::ReadFile(out);
        EXPECT_EQ(static_cast<int32_t>(kex::testing::GetLE32(file, 20)), c.writtenX);
        EXPECT_EQ(static_cast<int32_t>(kex::testing::GetLE32(file, 16)), c.writtenY);
        const auto readAs = [](int32_t perMetre) { return perMetre ? perMetre / 1000.0 : 10.0; };
        CImageBuffer back;
        ASSERT_EQ(back.Load(out), 1);
        EXPECT_EQ(back.XResolution(), readAs(c.writtenX));
        EXPECT_EQ(back.YResolution(), readAs(c.writtenY));
    }
}

// A turned picture keeps its size in millimetres: a quarter turn swaps the
// resolutions across and down with the sides (a half or a whole turn keeps
// them); any other angle keeps them only when they are equal, as a pixel
// that is not square has no one size across once turned by it.
TEST_F(SaveResolutionTest, StorkPublicTurnedKeepsTheSizeInMillimetres) {
    const struct {
        double degrees;
        int32_t perMetreX, perMetreY;
        int32_t writtenX, writtenY;
    } cases[] = {
        {90, 4000, 12500, 12500, 4000},
        {270, 4000, 12500, 12500, 4000},
        {-90, 4000, 12500, 12500, 4000},
        {180, 4000, 12500, 4000, 12500},
        {360, 4000, 12500, 4000, 12500},
        {90, 11810, 11810, 11810, 11810},
        {30, 4000, 12500, 0, 0},
        {30, 11810, 11810, 11810, 11810},
        {-135, 12500, 12500, 12500, 12500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.degrees << " degrees of " << c.perMetreX << " x " << c.perMetreY);
        const CImageBuffer image = StorkImage(c.perMetreX, c.perMetreY);
        const std::string out = dir.file("turned.pub");
        ASSERT_TRUE(image.SaveRotated(c.degrees, out));
        const auto file = kex::testing::ReadFile(out);
        EXPECT_EQ(static_cast<int32_t>(kex::testing::GetLE32(file, 20)), c.writtenX);
        EXPECT_EQ(static_cast<int32_t>(kex::testing::GetLE32(file, 16)), c.writtenY);
        CImageBuffer back;
        ASSERT_EQ(back.Load(out), 1);
        const auto readAs = [](int32_t perMetre) { return perMetre ? perMetre / 1000.0 : 10.0; };
        EXPECT_EQ(back.XResolution(), readAs(c.writtenX));
        EXPECT_EQ(back.YResolution(), readAs(c.writtenY));
        if (QuarterTurnsOf(c.degrees) >= 0 && c.writtenX != 0) {
            // The same millimetres across and down, the sides swapped or not.
            const bool swapped = QuarterTurnsOf(c.degrees) & 1;
            EXPECT_EQ(back.Width() / back.XResolution(),
                      (swapped ? 8 / image.YResolution() : 12 / image.XResolution()));
            EXPECT_EQ(back.Height() / back.YResolution(),
                      (swapped ? 12 / image.XResolution() : 8 / image.YResolution()));
        }
    }
}

// A format without a resolution writes the same file whatever the picture's,
// saved or turned.
TEST_F(SaveResolutionTest, TargaWritesNoResolution) {
    // Saved, or turned by the angle.
    for (const std::optional<double> turn : {std::optional<double>(), {90.0}, {30.0}}) {
        SCOPED_TRACE(turn ? "turned by " + std::to_string(*turn) : "saved");
        const auto write = [&turn](const CImageBuffer& b, const std::string& path) {
            return turn ? b.SaveRotated(*turn, path) : b.Save(path, 0, 0);
        };
        const std::string plain = dir.file("plain.tga"), fine = dir.file("fine.tga");
        ASSERT_TRUE(write(StorkImage(0, 0), plain));
        ASSERT_TRUE(write(StorkImage(11810, 4000), fine));
        EXPECT_EQ(kex::testing::ReadFile(fine), kex::testing::ReadFile(plain));
        CImageBuffer back;
        ASSERT_EQ(back.Load(fine), 1);
        EXPECT_EQ(back.XResolution(), CImageBuffer::kDefaultResolution);
        EXPECT_EQ(back.YResolution(), CImageBuffer::kDefaultResolution);
    }
}

// The causes a failed write is told by, in the editor's words.
TEST(WriteCauseTest, SaysWhyAFileCouldNotBeWritten) {
    const struct {
        int error;
        std::string cause;
    } cases[] = {
        {ENOTDIR, "a part of the path is not a folder"},
        {EACCES, "permission denied"},
        {EPERM, "permission denied"},
        {ENOSPC, "no space left on the device"},
        {ENOENT, "the folder does not exist"},
        {EROFS, "the file system is read-only"},
        {EDQUOT, "the disk quota is used up"},
        {EISDIR, "a folder has that name"},
        {ENAMETOOLONG, "the path is too long"},
        {EIO, std::strerror(EIO)},
        {EEXIST, std::strerror(EEXIST)},
        // The plug-in interface's own numbers, and none.
        {OXA_ERR_NO_FORMAT, "no plug-in writes files of that name"},
        {OXA_ERR_COLORS, "the plug-in cannot store these colours"},
        {0, "a row could not be written"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(image_io::WriteCause(c.error), c.cause);
        EXPECT_EQ(image_io::WriteFailureText("/home/ann/images/resize_room.tga", c.error),
                  "Cannot write /home/ann/images/resize_room.tga: " + c.cause);
    }
}

}  // namespace
}  // namespace tessaro::test
