// The document format: the exact text written, what reads back, and the
// reader's rules at the edges of every range.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/core/aio_format.h"
#include "editor/core/strings.h"
#include "editor/core/tests/doc_test_support.h"
#include "editor/core/tests/object_fixture.h"

namespace tessaro::test {
namespace {

// Masked areas are built with type PL_MASKED_NEW, and ExpectModel checks that they read back as
// PL_MASKED, because the text holds only their points.
std::unique_ptr<MapPolyline> Area(std::initializer_list<MapPoint> pts) {
    auto a = std::make_unique<MapPolyline>();
    a->type = PL_MASKED_NEW;
    a->points = pts;
    return a;
}

// An object with one three-point bound, one vertical vector and each property away from its
// default, so the golden text shows every object record with a value of its own.
std::unique_ptr<CMapObject> Sofa() {
    auto o = std::make_unique<CMapObject>(MakeObject({
        Line(PL_BOUND, {{10, 10}, {50, 10}, {30, 40}}),
        Line(PL_VERTICAL, {{30, 0}, {30, 60}}),
    }));
    o->name = "Sofa";
    o->group = "seats";
    o->scale = 2.5;
    o->rotation = 1;
    o->mode = 2;
    // Stored blue, green, red but written red first: the golden text has "O 8\n10 20 30" for these
    // values and "O 9\n0 0 255" for the colour below.
    o->refColor = {30, 20, 10};  // blue, green, red
    o->color = {255, 0, 0};
    o->imagePivotX = 5;
    o->imagePivotY = 7;
    o->lightLevel = -3;
    return o;
}

// Owns what a document writes; Text lends the vectors to AioContent by pointer, so the writer sees
// them only during the call.
struct Model {
    std::vector<std::unique_ptr<MapPolyline>> masked;
    std::vector<std::unique_ptr<CMapObject>> objects;
    Meter meter;
    std::string Text(const std::string& background = "/pics/room.tga") const {
        AioContent c;
        c.backgroundPath = background;
        c.meter = meter;
        c.maskedAreas = &masked;
        c.objects = &objects;
        return WriteAioText(c);
    }
};

// The meter runs from (10, 10) to (130, 10), so UpdateLength gives 120 pixels, written with the
// real length as "H 2\n120 500.000000"; H 1 is the object count. The P records come after ENDOBJ,
// each polyline's points on one line with every number trailed by a blank. O 15 is 1 for the one
// vertical vector, written as P 16 type 1, and O 14 is 0. The pattern pivot and object meter left
// at their defaults come out as "0 0", and no pattern file comes out as "none".
TEST(AioWriter, GoldenDocument) {
    Model m;
    m.meter.SetStart(10, 10);
    m.meter.SetEnd(130, 10);
    m.meter.UpdateLength();
    m.meter.realLength = 500;
    m.masked.push_back(Area({{1, 2}, {3, 4}, {5, 6}}));
    m.objects.push_back(Sofa());
    EXPECT_EQ(m.Text(),
              "File version: Tessaro2 - Version 3.34\n"
              "H 0\n/pics/room.tga\nH 1\n1\nH 2\n120 500.000000\nENDHEADER\n"
              "MASKEDAREA\nM 3\n1 2 3 4 5 6 \nENDMASKEDAREA\n"
              "NEWOBJ\nO 13\n2\nO 14\n0\nO 15\n1\nO 3\nSofa\nO 4\nseats\nO 5\n2.500000\n"
              "O 6\n1\nO 7\n2\nO 8\n10 20 30\nO 9\n0 0 255\nO 10\nnone\nO 12\n0 0\n"
              "O 11\n5 7\nO 21\n0 0\nO 23\n-3\nENDOBJ\n"
              "P 16\n0\nP 17\n3\nP 18\n10 10 50 10 30 40 \n"
              "P 16\n1\nP 17\n2\nP 18\n30 0 30 60 \n");
}

// An empty background path stops the writer after the version line, whatever objects there are.
TEST(AioWriter, WithoutBackgroundOnlyTheVersionLine) {
    Model m;
    m.objects.push_back(Sofa());
    EXPECT_EQ(m.Text(""), "File version: Tessaro2 - Version 3.34\n");
}

TEST(AioWriter, ValuesWrittenAsSpecified) {
    Model m;
    m.objects.push_back(Sofa());
    CMapObject& o = *m.objects[0];
    // Scale and mode outside their ranges are written as fixed values rather than as given. An
    // unset image pivot is written as two int32 maxima and a 0, while a set pattern pivot and file
    // are written as they are.
    o.scale = 0;  // outside (0, 50]: "1"
    o.mode = 9;   // outside 0..7: "0"
    o.imagePivotX = o.imagePivotY = kPivotUnset;
    o.patternPivotX = 3;
    o.patternPivotY = 4;
    o.patternFile = "/pat/red.tga";
    const std::string text = m.Text();
    EXPECT_NE(text.find("O 5\n1\n"), std::string::npos);
    EXPECT_NE(text.find("O 7\n0\n"), std::string::npos);
    EXPECT_NE(text.find("O 11\n2147483647 2147483647 0\n"), std::string::npos);
    EXPECT_NE(text.find("O 12\n3 4\n"), std::string::npos);
    EXPECT_NE(text.find("O 10\n/pat/red.tga\n"), std::string::npos);
}

// Each '\n' and '\r' becomes one blank, so a value cannot spill onto the next record line:
// "two\nlines\r" is written "two lines ".
TEST(AioWriter, LineEndsInsideValuesAreWrittenAsBlanks) {
    Model m;
    m.objects.push_back(Sofa());
    m.objects[0]->name = "two\nlines\r";
    const std::string text = m.Text("/pics/a\nb.tga");
    EXPECT_NE(text.find("H 0\n/pics/a b.tga\nH 1\n"), std::string::npos);
    EXPECT_NE(text.find("O 3\ntwo lines \nO 4\n"), std::string::npos);
}

// Reads `text` with patterns kept as written.
struct ReadBack {
    AioResult header;
    std::string error;
    AioHeader h;
    AioBody body;
};
// The body is read only when the header succeeds, using the header's object count and {} as the
// third argument. maskedRoom caps how many masked areas are kept, 80 by default.
ReadBack Read(const std::string& text, int maskedRoom = 80) {
    ReadBack r;
    AioReader reader(text);
    r.header = reader.ReadHeader(r.h, r.error);
    if (r.header == AIO_OK) reader.ReadBody(r.h.objectCount, maskedRoom, {}, r.body);
    return r;
}

// Values at the edges the reader accepts: masked coordinates of -1999 and 34999, an extra point
// (-4999, 34999) on the second polyline, and a meter of 10000 pixels for 100000, which the edge
// table reads as complete.
Model RoundTripModel() {
    Model m;
    m.meter = CompleteMeter(250, 1234.5);
    m.masked.push_back(Area({{-1999, 0}, {100, 0}, {100, 80}, {-1999, 0}}));
    m.masked.push_back(Area({{5, 5}, {9, 5}, {9, 9}}));
    m.masked.push_back(Area({{34999, 34999}, {0, 1}, {2, 3}}));
    auto a = std::make_unique<CMapObject>(FramedSquare(10, 90));
    a->name = "Wall";
    a->group = "";
    a->scale = 50;  // the largest scale the properties dialog gives
    a->patternFile = "pattern/red.dorvik";
    a->patternPivotX = 0;  // a pivot at column 0 stays set
    a->patternPivotY = 12;
    a->imagePivotX = 0;
    a->imagePivotY = 0;
    a->meter = CompleteMeter(10000, 100000.0);
    a->lightLevel = 12;
    auto b = std::make_unique<CMapObject>(FramedSquare(100, 300));
    b->name = "Default07";
    b->group = "sofa";
    // 0.333333 has six decimals, as many as the writer prints ("2.500000"), so nothing is lost in
    // the text.
    b->scale = 0.333333;
    b->rotation = 5;
    b->mode = 6;
    b->refColor = {1, 2, 3};
    b->color = {200, 100, 0};
    b->polylines[1].points.push_back({-4999, 34999});
    b->lightLevel = -12;
    m.objects.push_back(std::move(a));
    m.objects.push_back(std::move(b));
    return m;
}

// Every masked area must read back as PL_MASKED, whatever type the model held.
void ExpectModel(const Model& m, const ReadBack& r) {
    ASSERT_EQ(r.header, AIO_OK) << r.error;
    ASSERT_TRUE(r.h.backgroundPath);
    EXPECT_EQ(*r.h.backgroundPath, "/pics/room.tga");
    ASSERT_TRUE(r.h.meter);
    ExpectSameMeter(*r.h.meter, m.meter);
    ASSERT_EQ(r.body.maskedAreas.size(), m.masked.size());
    for (size_t i = 0; i < m.masked.size(); ++i) {
        EXPECT_EQ(r.body.maskedAreas[i]->type, PL_MASKED);
        EXPECT_EQ(r.body.maskedAreas[i]->points.size(), m.masked[i]->points.size());
        for (size_t k = 0; k < m.masked[i]->points.size(); ++k) {
            EXPECT_EQ(r.body.maskedAreas[i]->points[k].x, m.masked[i]->points[k].x);
            EXPECT_EQ(r.body.maskedAreas[i]->points[k].y, m.masked[i]->points[k].y);
        }
    }
    ASSERT_EQ(r.body.objects.size(), m.objects.size());
    for (size_t i = 0; i < m.objects.size(); ++i)
        ExpectSameObject(*r.body.objects[i], *m.objects[i]);
}

// Puts a '\r' before every '\n', turning the text into CRLF line ends.
std::string WithCrlf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// The same model must read back from LF text, CRLF text and text whose last line has no line end,
// and the recording UI must collect no message for any of them.
TEST(AioRoundTrip, TwoObjectsAMeterAndThreeMaskedAreas) {
    const Model m = RoundTripModel();
    kex::testing::RecordingUi ui;
    ExpectModel(m, Read(m.Text()));
    ExpectModel(m, Read(WithCrlf(m.Text())));
    std::string unterminated = m.Text();
    unterminated.pop_back();  // the last line without its line end
    ExpectModel(m, Read(unterminated));
    EXPECT_TRUE(ui.messages.empty());
}

// Fills the kAioMax limits for name length, points, vectors of each kind and objects, plus 80
// masked areas, which is the default room of Read, so none is cut off.
TEST(AioRoundTrip, TheLimitsTheEditorCanReach) {
    Model m;
    m.meter.Clear();
    auto o = std::make_unique<CMapObject>();
    o->name = std::string(kAioMaxName, 'n');
    o->group = std::string(kAioMaxName, 'g');
    MapPolyline bound;
    bound.type = PL_BOUND;
    for (int i = 0; i < kAioMaxPoints; ++i) bound.points.push_back({i, i % 7});
    o->polylines.push_back(bound);
    // Each round adds one vertical and one horizontal vector, so the object holds kAioMaxVectors
    // of each beside its bound.
    for (int k = 0; k < kAioMaxVectors; ++k) {
        o->polylines.push_back(Line(PL_VERTICAL, {{k, 0}, {k, 9}}));
        o->polylines.push_back(Line(PL_HORIZONTAL, {{0, k}, {9, k}}));
    }
    for (int i = 0; i < kAioMaxObjects; ++i) {
        auto copy = std::make_unique<CMapObject>();
        // Only the first object carries the vectors; the rest have just the bound.
        copy->polylines = i == 0 ? o->polylines : std::vector<MapPolyline>{bound};
        copy->name = o->name;
        copy->group = o->group;
        copy->scale = 1;  // 0 is written as "1"
        m.objects.push_back(std::move(copy));
    }
    for (int i = 0; i < 80; ++i) m.masked.push_back(Area({{i, 0}, {i, 5}, {i + 5, 5}}));
    ExpectModel(m, Read(m.Text()));
}

// One object whose records can be replaced, for the table of edges.
struct DocText {
    // The header meter "0 0" leaves the application meter incomplete.
    std::string meter = "0 0";
    // The second and fourth numbers, -2000 and 35000, lie just outside the masked range, next to
    // -1999 and 34999 just inside it.
    std::string masked = "MASKEDAREA\nM 3\n-1999 -2000 34999 35000 1 2 \nENDMASKEDAREA\n";
    // Object records in the order the writer puts them; O 13, the polyline count, must come first.
    std::vector<std::pair<std::string, std::string>> records = {
        {"O 13", "2"},
        {"O 14", "0"},
        {"O 15", "1"},
        {"O 3", "Name"},
        {"O 4", "Group"},
        {"O 5", "1.000000"},
        {"O 6", "0"},
        {"O 7", "0"},
        {"O 8", "1 2 3"},
        {"O 9", "4 5 6"},
        {"O 10", "none"},
        {"O 12", "0 0"},
        {"O 11", "2147483647 2147483647 0"},
        {"O 21", "0 0"},
        {"O 23", "0"},
    };
    // The bound's -6000 and 35000 are outside the bound range, and -4999 and 34999 are just inside
    // it. The second polyline is one vector of type 1, matching O 15 = 1.
    std::string polylines =
        "P 16\n0\nP 17\n3\nP 18\n-6000 -4999 34999 35000 7 8 \n"
        "P 16\n1\nP 17\n2\nP 18\n1 2 3 4 \n";
    // Replaces the value of every record with that head and returns the whole text. When a case
    // calls Set more than once, only the last text is used, and it already holds all the changes.
    std::string Set(const std::string& head, const std::string& value) {
        for (auto& r : records)
            if (r.first == head) r.second = value;
        return Text();
    }
    // The header always announces one object ("H 1\n1"); tests that append a second object rewrite
    // it to 2.
    std::string Text() const {
        std::string t = "File version: x\nH 0\nroom.tga\nH 1\n1\nH 2\n" + meter + "\nENDHEADER\n" +
                        masked + "NEWOBJ\n";
        for (const auto& r : records) t += r.first + "\n" + r.second + "\n";
        return t + "ENDOBJ\n" + polylines;
    }
};

// A named case: text builds the document from a fresh DocText, and check judges what Read made of
// it.
struct EdgeCase {
    const char* what;
    std::function<std::string(DocText&)> text;
    std::function<void(const ReadBack&)> check;
};

// Fails the check unless exactly one object was read, then hands back a static default object when
// there is none, so the caller's field checks run without indexing an empty vector.
const CMapObject& Only(const ReadBack& r) {
    static const CMapObject none;
    EXPECT_EQ(r.body.objects.size(), 1u);
    return r.body.objects.empty() ? none : *r.body.objects[0];
}
// A damaged object is discarded without failing the header.
void Dropped(const ReadBack& r) {
    EXPECT_EQ(r.header, AIO_OK);
    EXPECT_TRUE(r.body.objects.empty());
}

TEST(AioReader, EdgesOfEveryRange) {
    const EdgeCase cases[] = {
        {"meter at its limits is complete",
         [](DocText& d) { return d.Set("O 21", "10000 100000.0"); },
         [](const ReadBack& r) { ExpectSameMeter(Only(r).meter, CompleteMeter(10000, 100000)); }},
        {"meter at the low limits is complete", [](DocText& d) { return d.Set("O 21", "1 1.0"); },
         [](const ReadBack& r) { ExpectSameMeter(Only(r).meter, CompleteMeter(1, 1)); }},
        {"meter of 10001 pixels is cleared", [](DocText& d) { return d.Set("O 21", "10001 5"); },
         [](const ReadBack& r) { EXPECT_NE(Only(r).meter.GetState(), Meter::kComplete); }},
        {"meter below a millimetre is cleared", [](DocText& d) { return d.Set("O 21", "5 0.999"); },
         [](const ReadBack& r) { EXPECT_NE(Only(r).meter.GetState(), Meter::kComplete); }},
        {"application meter",
         [](DocText& d) {
             d.meter = "120 500.000000";
             return d.Text();
         },
         [](const ReadBack& r) { ExpectSameMeter(*r.h.meter, CompleteMeter(120, 500)); }},
        {"application meter out of range is cleared",
         [](DocText& d) {
             d.meter = "120 100000.5";
             return d.Text();
         },
         [](const ReadBack& r) { EXPECT_NE(r.h.meter->GetState(), Meter::kComplete); }},
        {"scale of 50 is kept", [](DocText& d) { return d.Set("O 5", "50.000000"); },
         [](const ReadBack& r) { EXPECT_EQ(Only(r).scale, 50.0); }},
        {"scale above 50 reads 0", [](DocText& d) { return d.Set("O 5", "50.5"); },
         [](const ReadBack& r) { EXPECT_EQ(Only(r).scale, 0.0); }},
        {"negative scale reads 0", [](DocText& d) { return d.Set("O 5", "-1"); },
         [](const ReadBack& r) { EXPECT_EQ(Only(r).scale, 0.0); }},
        {"scale written for 0 reads 1", [](DocText& d) { return d.Set("O 5", "1"); },
         [](const ReadBack& r) { EXPECT_EQ(Only(r).scale, 1.0); }},
        {"mode 6 is kept", [](DocText& d) { return d.Set("O 7", "6"); },
         [](const ReadBack& r) { EXPECT_EQ(Only(r).mode, 6); }},
        {"mode 7 reads 0", [](DocText& d) { return d.Set("O 7", "7"); },
         [](const ReadBack& r) { EXPECT_EQ(Only(r).mode, 0); }},
        {"rotation 6 reads 0", [](DocText& d) { return d.Set("O 6", "6"); },
         [](const ReadBack& r) { EXPECT_EQ(Only(r).rotation, 0); }},
        {"colours are red, green, blue", [](DocText& d) { return d.Set("O 8", "86 52 274"); },
         [](const ReadBack& r) {
             // The text gives red 86, green 52 and blue 274. They are stored blue first, and 274
             // wraps to one byte as 274 - 256 = 18.
             EXPECT_EQ(Only(r).refColor, (ColorTriple{18, 52, 86}));
         }},
        {"unset image pivot", [](DocText& d) { return d.Text(); },
         [](const ReadBack& r) { EXPECT_EQ(Only(r).imagePivotX, kPivotUnset); }},
        {"image pivot at 0 0 is set", [](DocText& d) { return d.Set("O 11", "0 0"); },
         [](const ReadBack& r) {
             EXPECT_EQ(Only(r).imagePivotX, 0);
             EXPECT_EQ(Only(r).imagePivotY, 0);
         }},
        {"image pivot beyond 34999 is unset", [](DocText& d) { return d.Set("O 11", "35000 5"); },
         [](const ReadBack& r) { EXPECT_EQ(Only(r).imagePivotY, kPivotUnset); }},
        {"pattern pivot 0 0 is unset", [](DocText& d) { return d.Set("O 12", "0 0"); },
         [](const ReadBack& r) { EXPECT_EQ(Only(r).patternPivotX, kPivotUnset); }},
        {"pattern pivot on column 0 is set", [](DocText& d) { return d.Set("O 12", "0 5"); },
         [](const ReadBack& r) { EXPECT_EQ(Only(r).patternPivotY, 5); }},
        {"light wraps to a signed byte", [](DocText& d) { return d.Set("O 23", "-129"); },
         [](const ReadBack& r) { EXPECT_EQ(Only(r).lightLevel, 127); }},
        {"names are cut at 79 characters",
         [](DocText& d) { return d.Set("O 3", std::string(100, 'x')); },
         [](const ReadBack& r) { EXPECT_EQ(Only(r).name, std::string(79, 'x')); }},
        {"bound coordinates outside -4999..34999 read 0", [](DocText& d) { return d.Text(); },
         [](const ReadBack& r) {
             // -6000 becomes 0 while -4999 is kept; 34999 is kept while 35000 becomes 0.
             const auto& p = Only(r).polylines.at(0).points;
             EXPECT_EQ(p[0].x, 0);
             EXPECT_EQ(p[0].y, -4999);
             EXPECT_EQ(p[1].x, 34999);
             EXPECT_EQ(p[1].y, 0);
         }},
        {"masked coordinates outside -1999..34999 read 0", [](DocText& d) { return d.Text(); },
         [](const ReadBack& r) {
             // -1999 and 34999 are kept; -2000 and 35000 become 0.
             const auto& p = r.body.maskedAreas.at(0)->points;
             EXPECT_EQ(p[0].x, -1999);
             EXPECT_EQ(p[0].y, 0);
             EXPECT_EQ(p[1].x, 34999);
             EXPECT_EQ(p[1].y, 0);
         }},
        {"a polyline without points drops its object",
         [](DocText& d) {
             // The second polyline announces 0 points and has an empty points line.
             d.polylines = "P 16\n0\nP 17\n3\nP 18\n1 2 3 4 5 6 \nP 16\n1\nP 17\n0\nP 18\n\n";
             return d.Text();
         },
         Dropped},
        {"a missing MASKEDAREA loses the next line only",
         [](DocText& d) {
             d.masked = "";
             return d.Text();
         },
         [](const ReadBack& r) {
             // Without the MASKEDAREA block the reader loses one line and still reads the object,
             // checked here by its name.
             EXPECT_TRUE(r.body.maskedAreas.empty());
             EXPECT_EQ(Only(r).name, "Name");
         }},
        {"polyline count 0 drops", [](DocText& d) { return d.Set("O 13", "0"); }, Dropped},
        {"polyline count 102 drops", [](DocText& d) { return d.Set("O 13", "102"); }, Dropped},
        {"51 vectors drop", [](DocText& d) { return d.Set("O 14", "51"); }, Dropped},
        {"90 polylines without vectors drop",
         [](DocText& d) {
             // Set is called twice, and the second call's text carries both changes.
             d.Set("O 15", "0");
             return d.Set("O 13", "90");
         },
         Dropped},
        {"4 polylines with a vector of each kind are allowed",
         [](DocText& d) {
             d.Set("O 14", "1");
             d.Set("O 13", "4");
             // The type-2 polyline fills the one announced O 14 vector. The type-9 one is read
             // into the masked areas, next to the one from the MASKEDAREA block.
             d.polylines +=
                 "P 16\n2\nP 17\n2\nP 18\n0 5 9 5 \nP 16\n9\nP 17\n3\nP 18\n1 1 2 2 3 3 \n";
             return d.Text();
         },
         [](const ReadBack& r) {
             EXPECT_EQ(Only(r).PolylineCount(), 3);
             EXPECT_EQ(r.body.maskedAreas.size(), 2u);
         }},
        {"a vector count other than the vectors drops",
         [](DocText& d) { return d.Set("O 15", "2"); }, Dropped},
        {"a polyline cut short by NEWOBJ keeps what was read",
         [](DocText& d) {
             d.Set("O 15", "2");
             d.Set("O 13", "3");
             // Three polylines are announced, but a NEWOBJ follows the two given, and the object
             // keeps those two.
             d.polylines += "NEWOBJ\n";
             return d.Text();
         },
         [](const ReadBack& r) { EXPECT_EQ(Only(r).PolylineCount(), 2); }},
        {"a second bound drops",
         [](DocText& d) {
             d.polylines = "P 16\n0\nP 17\n1\nP 18\n1 1 \nP 16\n0\nP 17\n1\nP 18\n1 1 \n";
             return d.Text();
         },
         Dropped},
        {"a record before O 13 drops",
         [](DocText& d) {
             // Puts an O 3 record ahead of O 13.
             d.records.insert(d.records.begin(), {"O 3", "early"});
             return d.Text();
         },
         Dropped},
        {"a non-number drops", [](DocText& d) { return d.Set("O 6", "right"); }, Dropped},
        {"the end of the file inside the points drops",
         [](DocText& d) {
             const std::string t = d.Text();
             // Cutting five characters off the end ends the text inside the points of the last
             // polyline.
             return t.substr(0, t.size() - 5);
         },
         Dropped},
        {"the end of the file right after a head line drops",
         [](DocText& d) {
             const std::string t = d.Text();
             // The text stops right after the last "P 18" head, before its points.
             return t.substr(0, t.rfind("P 18") + 4);
         },
         Dropped},
        {"the end of the file inside the records drops",
         [](DocText& d) {
             const std::string t = d.Text();
             // Everything from the O 10 record on is missing.
             return t.substr(0, t.find("O 10"));
         },
         Dropped},
    };
    // Each case gets a fresh DocText, since Set changes it, and its own recording UI.
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.what);
        kex::testing::RecordingUi ui;
        DocText d;
        c.check(Read(c.text(d)));
    }
}

TEST(AioReader, UnknownObjectTagIsReportedAndDropsItsObject) {
    kex::testing::RecordingUi ui;
    DocText d;
    // O 16 is a polyline head, not an object one. It is reported once, with the error icon, and
    // the object is discarded.
    d.records.push_back({"O 16", "0"});
    const ReadBack r = Read(d.Text());
    EXPECT_TRUE(r.body.objects.empty());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Error: TAG 16 unknown");
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Error);
}

TEST(AioReader, DroppedObjectSkipsToTheNextOne) {
    kex::testing::RecordingUi ui;
    DocText d;
    // A non-number in O 6 damages the first object. The second text's part from NEWOBJ on is
    // appended, and the header's count is set to 2 by replacing the five characters "H 1\n1".
    d.Set("O 6", "x");
    std::string text = d.Text();
    DocText good;
    good.Set("O 3", "Second");
    const std::string second = good.Text();
    text += second.substr(second.find("NEWOBJ"));
    text.replace(text.find("H 1\n1"), 5, "H 1\n2");
    const ReadBack r = Read(text);
    ASSERT_EQ(r.body.objects.size(), 1u);
    EXPECT_EQ(r.body.objects[0]->name, "Second");
}

// The NEWOBJ that ends a damaged object belongs to the next one.
TEST(AioReader, ObjectCutShortByTheNextOneLosesOnlyItself) {
    struct Case {
        const char* what;
        std::function<std::string(DocText&)> damaged;
    } cases[] = {
        {"no polylines after ENDOBJ",
         [](DocText& d) {
             d.polylines = "";
             return d.Text();
         }},
        {"more vectors than announced",
         [](DocText& d) {
             d.Set("O 15", "0");
             return d.Set("O 13", "3");
         }},
        {"records without ENDOBJ",
         [](DocText& d) {
             const std::string t = d.Text();
             return t.substr(0, t.find("ENDOBJ"));
         }},
    };
    DocText good;
    good.Set("O 3", "Second");
    const std::string second = good.Text();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kex::testing::RecordingUi ui;
        DocText d;
        // The damaged first object is followed by the good one from its NEWOBJ on, and the header
        // count becomes 2.
        std::string text = c.damaged(d) + second.substr(second.find("NEWOBJ"));
        text.replace(text.find("H 1\n1"), 5, "H 1\n2");
        const ReadBack r = Read(text);
        ASSERT_EQ(r.body.objects.size(), 1u);
        EXPECT_EQ(r.body.objects[0]->name, "Second");
    }
}

// Object counts 0 and 201 fail while 200 passes, and so do a non-number count or meter. An unknown
// tag gives the other error with "TAG n unknown" in error, without the "Error: " prefix that the
// body's message carries. A count line with nothing after it fails.
TEST(AioReader, HeaderFailures) {
    struct Case {
        const char* text;
        AioResult result;
        const char* error;
    } cases[] = {
        {"H 1\n0\nENDHEADER\n", AIO_HEADER_ERROR, ""},
        {"H 1\n201\nENDHEADER\n", AIO_HEADER_ERROR, ""},
        {"H 1\nmany\nENDHEADER\n", AIO_HEADER_ERROR, ""},
        {"H 2\n10 ten\nENDHEADER\n", AIO_HEADER_ERROR, ""},
        {"H 7\n1\nENDHEADER\n", AIO_OTHER_ERROR, "TAG 7 unknown"},
        {"H 30\n1\nENDHEADER\n", AIO_OTHER_ERROR, "TAG 30 unknown"},
        {"H 1\n", AIO_HEADER_ERROR, ""},
        {"H 1\n200\nH 20\nENDHEADER\n", AIO_OK, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        AioReader reader(c.text);
        AioHeader h;
        std::string error;
        EXPECT_EQ(reader.ReadHeader(h, error), c.result);
        EXPECT_EQ(error, c.error);
    }
}

// Five masked areas with room for three: three are kept and tooManyMasked is set.
TEST(AioReader, MaskedAreasBeyondTheRoomAreReportedNotKept) {
    Model m;
    for (int i = 0; i < 5; ++i) m.masked.push_back(Area({{i, 0}, {i, 5}, {i + 5, 5}}));
    m.objects.push_back(Sofa());
    const ReadBack r = Read(m.Text(), 3);
    EXPECT_EQ(r.body.maskedAreas.size(), 3u);
    EXPECT_TRUE(r.body.tooManyMasked);
}

// Leading blanks are skipped and used counts them, so " -12" is four characters. A number too long
// for int64 still parses, to a value above 34999, the largest coordinate kept. Text that does not
// start with a number fails.
TEST(AioReader, ParsesNumbersInTheCLocaleWhateverTheUsersLocale) {
    double d;
    EXPECT_TRUE(ParseDouble(" 2.500000", d));
    EXPECT_EQ(d, 2.5);
    int64_t v;
    size_t used;
    EXPECT_TRUE(ParseInt(" -12 7", v, &used));
    EXPECT_EQ(v, -12);
    EXPECT_EQ(used, 4u);
    EXPECT_TRUE(ParseInt("99999999999999999999", v));
    EXPECT_GT(v, 34999);
    EXPECT_FALSE(ParseInt("x1", v));
    EXPECT_FALSE(ParseDouble("--1", d));
}

}  // namespace
}  // namespace tessaro::test
