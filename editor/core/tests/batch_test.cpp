// Batch runs end to end: the tessaro program with no display, on a document,
// a background and a pattern made here.
#include "editor/core/batch.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "editor/core/aio_format.h"
#include "editor/core/map_modes.h"
#include "editor/core/tests/mapping_fixture.h"
#include "editor/core/tests/object_fixture.h"
#include "testing/temp_dir.h"

namespace tessaro {
namespace {

using kex::testing::FileExists;
using kex::testing::ListNames;
using kex::testing::ReadFile;
using kex::testing::WriteFile;

// Each test gets its own scratch directory with a models folder holding the 160 x 120 background
// room.tga, a patterns folder holding red.tga, and room.aio, whose one object is in the group
// Sofa.
class BatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdir runs through the shell; a nonzero status stops the test before any image is
        // written.
        ASSERT_EQ(
            kex::testing::RunCommand("mkdir -p " + dir.file("models") + " " + dir.file("patterns")),
            0);
        // A 160 x 120 background: written square, then cropped by the host's reader.
        CImageBuffer bg = test::GradientImage(160, 3);
        // The gradient is written first so that LoadCropped can read back only its top 120 rows;
        // room.tga is then saved from that cropped buffer.
        ASSERT_TRUE(bg.Save(dir.file("full.tga"), 0, 0));
        ASSERT_TRUE(bg.LoadCropped(0, 0, 160, 120, dir.file("full.tga")));
        ASSERT_TRUE(bg.Save(dir.file("models/room.tga"), 0, 0));
        ASSERT_TRUE(test::GradientImage(16, 99).Save(dir.file("patterns/red.tga"), 0, 0));

        // The document records a Windows path, but the tests expect the background under models by
        // its file name alone (the shelf and notes cases below rely on the same lookup).
        Document("room.aio", "c:\\work\\room.tga");
    }

    // A document of one object in the group Sofa on the background `written`.
    void Document(const std::string& name, const std::string& written) {
        // The pixel check in BackgroundThatEndsEarlyIsMappedAndSaved treats x 11..90 and y 10..89
        // as the area that this object maps.
        std::vector<std::unique_ptr<CMapObject>> objects;
        objects.push_back(std::make_unique<CMapObject>(test::FramedSquare(10, 90)));
        objects.back()->name = "Default01";
        objects.back()->group = "Sofa";
        objects.back()->mode = MAP_COVER;
        // No masked areas. doc holds only pointers to these local vectors, so it is serialised
        // before they go out of scope.
        std::vector<std::unique_ptr<MapPolyline>> masked;
        AioContent doc;
        doc.backgroundPath = written;
        doc.objects = &objects;
        doc.maskedAreas = &masked;
        WriteFile(dir.file(name), WriteAioText(doc));
    }

    // Runs tessaro in `where` (the scratch directory by default) without a
    // display; the exit status (124 for a run that does not end within a minute).
    int Run(const std::string& args, const std::string& where = {}) {
        // The cd makes relative paths in scripts resolve from `where`. Removing DISPLAY keeps the
        // program from opening a window, and timeout makes a hang return 124. Output always goes
        // to the scratch out.txt and err.txt, so each run overwrites what the previous run left
        // there.
        return kex::testing::RunCommand("cd " + (where.empty() ? dir.path() : where) +
                                        " && env -u DISPLAY timeout 60 " +
                                        kex::testing::PluginDir() + "/tessaro " + args + " >" +
                                        dir.file("out.txt") + " 2>" + dir.file("err.txt"));
    }
    std::string Err() { return Text("err.txt"); }
    std::string Text(const std::string& name) {
        const auto b = ReadFile(dir.file(name));
        return {b.begin(), b.end()};
    }
    void Script(const std::string& name, const std::string& text) {
        WriteFile(dir.file(name), text);
    }
    // A failed load is recorded with its path but still returns the empty buffer, so the test goes
    // on to report its other checks.
    static CImageBuffer Load(const std::string& path) {
        CImageBuffer b;
        EXPECT_EQ(b.Load(path), 1) << path;
        return b;
    }

    kex::testing::TempDir dir;
};

// All three separators must give an 800 x 600 image identical byte for byte. The never line comes
// after _BBOX and names no group, yet the run still ends with 0, whereas an unknown group before
// _BBOX gives 3 below.
TEST_F(BatchTest, MapsTheGroupAndSavesIntoTheBoxWhateverItsSeparatorAndLineEnds) {
    const char* boxes[] = {"800x600", "800X600", "800,600"};
    std::vector<uint8_t> first;
    for (const char* box : boxes) {
        Script("run.txt", std::string("_MODEL=room.aio\nsofa=patterns/red.tga\n_BBOX=") + box +
                              "\nnever=read.tga\n");
        ASSERT_EQ(Run("-b run.txt out.tga"), 0) << Err();
        const CImageBuffer out = Load(dir.file("out.tga"));
        EXPECT_EQ(out.Width(), 800);
        EXPECT_EQ(out.Height(), 600);
        // The first run's bytes become the reference that every later run, the CRLF one included,
        // must match.
        if (first.empty()) first = ReadFile(dir.file("out.tga"));
        EXPECT_EQ(ReadFile(dir.file("out.tga")), first) << box;
    }
    // With CRLF endings the carriage returns must not end up in the path or the box, or the bytes
    // would differ.
    Script("crlf.txt", "_MODEL=room.aio\r\nsofa=patterns/red.tga\r\n_BBOX=800x600\r\n");
    ASSERT_EQ(Run("-b crlf.txt crlf.tga"), 0) << Err();
    EXPECT_EQ(ReadFile(dir.file("crlf.tga")), first);

    // The mapping changed the background: an unknown group saves it as it is,
    // and its line does not read as a success.
    Script("none.txt", "_MODEL=room.aio\nnobody=patterns/red.tga\n_BBOX=800x600\n");
    // Status 3 means the image was saved but is not the picture asked for. The expected image is
    // the background saved at the box size; 160 x 120 and 800 x 600 are both 4:3.
    ASSERT_EQ(Run("-b none.txt plain.tga"), 3) << Err();
    EXPECT_EQ(Err(), "tessaro: No object is in the group nobody\n");
    EXPECT_EQ(Text("out.txt").find("Mapping group ok"), std::string::npos) << Text("out.txt");
    EXPECT_NE(ReadFile(dir.file("plain.tga")), first);
    ASSERT_TRUE(Load(dir.file("models/room.tga")).Save(dir.file("want.tga"), 800, 600));
    EXPECT_EQ(ReadFile(dir.file("plain.tga")), ReadFile(dir.file("want.tga")));
}

// SOFA in capitals must still match the group Sofa. The second run uses the demo data with an
// absolute output path, so both runs write the same scratch o.tga.
TEST_F(BatchTest, CleanRunsWriteNothingToStandardError) {
    Script("run.txt", "_MODEL=room.aio\nSOFA=patterns/red.tga\n_BBOX=80x60\n");
    const struct {
        std::string where, args;
    } runs[] = {
        {"", "-b run.txt o.tga"},
        {kex::testing::SourceDir() + "/editor/demo/data", "-b drape.txt " + dir.file("o.tga")},
    };
    for (const auto& r : runs) {
        SCOPED_TRACE(r.where + " " + r.args);
        // Removing o.tga first means that FileExists proves this run wrote it.
        std::remove(dir.file("o.tga").c_str());
        EXPECT_EQ(Run(r.args, r.where), 0);
        EXPECT_EQ(Err(), "");
        EXPECT_NE(Text("out.txt").find("Saved "), std::string::npos) << Text("out.txt");
        EXPECT_TRUE(FileExists(dir.file("o.tga")));
    }
}

TEST_F(BatchTest, EveryRunThatFallsShortSaysWhyOnStandardError) {
    // A directory, two FIFOs and an empty document. Opening a FIFO for reading would block with no
    // writer, which is why the cases expect them to be refused as not regular files.
    ASSERT_EQ(mkdir(dir.file("adir").c_str(), 0700), 0);
    ASSERT_EQ(mkfifo(dir.file("pipe.aio").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(dir.file("patterns/pipe.tga").c_str(), 0600), 0);
    WriteFile(dir.file("empty.aio"), "");
    struct Case {
        const char* script;  // null: no script file
        const char* args;
        int status;
        const char* says;
        bool saved;  // o.tga written
    } cases[] = {
        {"_MODEL=room.aio\nsofa=patterns/red.tga\n", "-b s.txt o.tga", 1, "box is empty", false},
        {nullptr, "-b missing.txt o.tga", 1, "missing.txt: No such file", false},
        {nullptr, "-b adir o.tga", 1, "script adir: Is a directory", false},
        {"_MODEL=nowhere.aio\n_BBOX=80x60\n", "-b s.txt o.tga", 1, "nowhere.aio: No such file",
         false},
        // Documents that would block the run or never end.
        {"_MODEL=pipe.aio\n_BBOX=80x60\n", "-b s.txt o.tga", 1, "pipe.aio: not a regular file",
         false},
        {"_MODEL=/dev/zero\n_BBOX=80x60\n", "-b s.txt o.tga", 1, "zero: not a regular file", false},
        {"_MODEL=adir\n_BBOX=80x60\n", "-b s.txt o.tga", 1, "adir: Is a directory", false},
        {"_MODEL=empty.aio\n_BBOX=80x60\n", "-b s.txt o.tga", 1,
         "Error: empty.aio is not a Tessaro document", false},
        {"_MODEL=room.aio\n_BBOX=80\n", "-b s.txt o.tga", 1, "box is empty", false},
        {"_MODEL=room.aio\n_BBOX=80x60\n", "-b s.txt", 1,
         "tessaro.jpg: no plug-in writes files of that name", false},
        {"_MODEL=room.aio\n_BBOX=80x60\n", "-b s.txt no/such/o.tga", 1,
         "no/such/o.tga: No such file or directory", false},
        {"_BBOX=80x60\n", "-b s.txt o.tga", 1, "no background", false},
        // Refused before anything is allocated for it.
        {"_MODEL=room.aio\n_BBOX=2147483647x2147483647\n", "-b s.txt o.tga", 1,
         "box 2147483647x2147483647 makes an image of", false},
        // Saved as asked, but not the picture asked for.
        {"_MODEL=room.aio\nsofa=patterns/none.tga\n_BBOX=80x60\n", "-b s.txt o.tga", 3,
         "Group sofa is not mapped: the pattern patterns/none.tga did not load", true},
        {"_MODEL=room.aio\nsofa=patterns/pipe.tga\n_BBOX=80x60\n", "-b s.txt o.tga", 3,
         "Group sofa is not mapped", true},
        {"_MODEL=room.aio\nsofa=patterns/red.tga\nSoffa=patterns/red.tga\n_BBOX=80x60\n",
         "-b s.txt o.tga", 3, "tessaro: No object is in the group Soffa\n", true},
        {nullptr, "", 255, "DISPLAY", false},  // no batch: the window needs a display
    };
    // out.txt and err.txt exist before the snapshot, so the later listing comparison does not
    // count them as leftovers.
    Script("out.txt", "");
    Script("err.txt", "");
    const auto kept = ListNames(dir.path());
    // `says` is matched as a substring of stderr. The last case passes no -b and must end with 255
    // and a mention of DISPLAY. The case without an output name expects the name tessaro.jpg in
    // the message.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.script ? c.script : "") + c.args);
        std::remove(dir.file("s.txt").c_str());
        std::remove(dir.file("o.tga").c_str());
        if (c.script) Script("s.txt", c.script);
        EXPECT_EQ(Run(c.args), c.status);
        EXPECT_NE(Err().find(c.says), std::string::npos) << Err();
        EXPECT_EQ(FileExists(dir.file("o.tga")), c.saved);
        // Both files are removed again so that the listing can be compared with the snapshot.
        std::remove(dir.file("s.txt").c_str());
        std::remove(dir.file("o.tga").c_str());
        // Nothing else written or left behind.
        EXPECT_EQ(ListNames(dir.path()), kept);
    }
}

// A background whose file ends early is mapped and saved as usual: the rows
// it holds, grey below them, and the cut told with the status texts and as a
// shortfall.
TEST_F(BatchTest, BackgroundThatEndsEarlyIsMappedAndSaved) {
    const std::string photo = dir.file("models/room.tga");
    auto bytes = ReadFile(photo);
    // Halving the file cuts the image data short, yet Load below must still return 1 and report
    // the first missing row.
    bytes.resize(bytes.size() / 2);
    WriteFile(photo, bytes);
    CImageBuffer cut;
    ASSERT_EQ(cut.Load(photo), 1);
    const int row = cut.CutShortAt();
    ASSERT_GT(row, 0);
    // The cut must come after at least one row and before row 90, the bottom of the object's area,
    // so grey rows reach into the area that is mapped.
    ASSERT_LT(row, 90);

    Script("run.txt", "_MODEL=room.aio\nsofa=patterns/red.tga\n_BBOX=160x120\n");
    // The cut does not change the exit status: the run still ends with 0.
    ASSERT_EQ(Run("-b run.txt out.tga"), 0) << Err();
    const std::string told = "/models/room.tga cut short at row " + std::to_string(row) +
                             " of 120: the rows below are grey\n";
    // stderr holds exactly this one line, with the background's absolute path.
    EXPECT_EQ(Err(), "tessaro: Background image " + dir.path() + told);
    // The line comes after the pattern's: it names the background's file.
    const std::string log = Text("out.txt");
    const size_t said = log.find(told);
    ASSERT_NE(said, std::string::npos) << log;
    // rfind finds the newline before the message, and +1 moves to the start of that line. If no
    // newline comes before it, npos + 1 wraps to 0, the start of the log.
    const size_t line = log.rfind('\n', said) + 1;
    EXPECT_EQ(log.substr(line, said - line), "Background image " + dir.path()) << log;
    const CImageBuffer out = Load(dir.file("out.tga"));
    ASSERT_EQ(out.Width(), 160);
    ASSERT_EQ(out.Height(), 120);
    // Outside the bound the picture is the one loaded; inside it is mapped.
    for (int y = 0; y < 120; ++y) {
        for (int x = 0; x < 160; ++x) {
            if (x > 10 && x <= 90 && y >= 10 && y < 90) continue;
            // Only the first 3 of each 4 bytes are compared. out and cut are both 160 x 120, so
            // the same row and offset address the same pixel.
            ASSERT_EQ(std::memcmp(out.RowAddress(y) + 4 * x, cut.RowAddress(y) + 4 * x, 3), 0)
                << x << "," << y;
        }
    }
    EXPECT_NE(std::memcmp(out.RowAddress(50) + 4 * 50, cut.RowAddress(50) + 4 * 50, 3), 0);
    // Row 119 lies below the cut, so its first byte is 192, the grey that replaces the missing
    // rows.
    EXPECT_EQ(out.RowAddress(119)[0], 192);
}

// A background that is there but does not open is told with its cause.
TEST_F(BatchTest, BackgroundThatDoesNotOpenSaysWhy) {
    // shelf.tga is a directory, notes.txt holds 200 bytes that no reader takes, and gone.tga does
    // not exist.
    ASSERT_EQ(mkdir(dir.file("models/shelf.tga").c_str(), 0700), 0);
    Document("shelf.aio", "c:\\work\\shelf.tga");
    WriteFile(dir.file("models/notes.txt"), std::string(200, 'n'));
    Document("notes.aio", "notes.txt");
    Document("gone.aio", "gone.tga");
    const struct {
        const char* document;
        std::string says;
    } cases[] = {
        {"shelf.aio", "background image " + dir.file("models/shelf.tga") + ": Is a directory"},
        {"notes.aio",
         "background image " + dir.file("models/notes.txt") + ": no plug-in reads this file"},
        {"gone.aio", dir.file("models/gone.tga") + " not found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.document);
        Script("s.txt", std::string("_MODEL=") + c.document + "\n_BBOX=80x60\n");
        EXPECT_EQ(Run("-b s.txt o.tga"), 1);
        EXPECT_NE(Err().find(c.says), std::string::npos) << Err();
        // "not found" may appear only for the missing file; the other two cases must give their
        // own cause instead.
        EXPECT_EQ(Err().find("not found") != std::string::npos,
                  c.says.find("not found") != std::string::npos)
            << Err();
        // Each failure must also name the document that could not be read, and no image may be
        // written.
        EXPECT_NE(Err().find("Cannot read the document " + std::string(c.document)),
                  std::string::npos);
        EXPECT_FALSE(FileExists(dir.file("o.tga")));
    }
}

TEST_F(BatchTest, QuestionsTakeTheirSafeDefaultOnStandardError) {
    // Loading the model twice asks whether to destroy the bounds. Without a display the question
    // is answered No on stderr, and the run still ends with 0 and saves.
    Script("twice.txt", "_MODEL=room.aio\n_MODEL=room.aio\nsofa=patterns/red.tga\n_BBOX=80x60\n");
    ASSERT_EQ(Run("-b twice.txt twice.tga"), 0) << Err();
    EXPECT_NE(Err().find("All bounds will be destroyed! Proceed? (answered No)"), std::string::npos)
        << Err();
    EXPECT_TRUE(FileExists(dir.file("twice.tga")));
}

TEST(BatchBoxTest, ParsesAndScalesWithinTheImage) {
    struct Case {
        const char* value;
        int w, h;
    } boxes[] = {{"800x600", 800, 600}, {"800,600", 800, 600}, {" 12X 7", 12, 7},
                 {"800", 800, 0},       {"x", 0, 0},           {"99999999999x1", 2147483647, 1}};
    for (const Case& c : boxes) {
        int w, h;
        ParseBox(c.value, w, h);
        EXPECT_EQ(w, c.w) << c.value;
        EXPECT_EQ(h, c.h) << c.value;
    }
    int w, h;
    // 1600 x 1200 in an 800 x 800 box: the width limits the scale to 0.5, so the result is 800 x
    // 600.
    ASSERT_TRUE(BoxedSize(1600, 1200, 800, 800, w, h));
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    // 4000 x 10 scaled by 100 / 4000 gives a height of 0.25, which is raised to 1.
    ASSERT_TRUE(BoxedSize(4000, 10, 100, 100, w, h));
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 1) << "never a zero size";
    // A box with zero width gives false.
    EXPECT_FALSE(BoxedSize(1600, 1200, 0, 600, w, h));
}

}  // namespace
}  // namespace tessaro
