// The shipped models drawn under Xvfb: a gallery of all 19 in a 5 x 4 grid
// of 160 x 150 cells, each at a fixed instance time with the keys the art
// resources add. Each model draws only inside its cell, hiding any of its
// named parts changes the cell, and the whole gallery matches the golden
// picture tests/lumarc/golden/model_gallery.png (run with
// ORVANE_UPDATE_GOLDEN=1 to write it anew after an intended change).
#include "lumarc/field_code.h"
#include "lumarc/vector_model.h"
#include "tests/lumarc/gl_test_rig.h"
#include "tests/lumarc/shipped_art.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using namespace orvane;

namespace
{
// A cell's column is cell % columns and its row is cell / columns; cell 7, for example, sits in
// column 2, row 1, spanning x 320 to 479 and y 150 to 299.
constexpr int columns = 5;
constexpr int cellWidth = 160;
constexpr int cellHeight = 150;

// How each model is laid into its cell: its units scaled to pixels, its
// origin moved by offset (model units) from the cell's centre, and the time
// its instance shows.
struct placing
{
    float scale;
    vec2 offset;
    float time;
};

placing placing_of(const std::string& file)
{
    if(file == "ship.kvm")
        return {2.2f, vec2(0, -5), 0};
    if(file == "shipInvul.kvm" || file == "shipShield.kvm")
        return {1.8f, vec2(), 120};
    // The "turretLevel" prefix is tested before "turret", since rfind(..., 0) == 0 is a prefix
    // test and every "turretLevel" name also starts with "turret".
    if(file.rfind("turretLevel", 0) == 0)
        return {2.4f, vec2(-4.5f, 0), 0};
    if(file.rfind("turret", 0) == 0)
        return {3.5f, vec2(), 0};
    if(file == "healthKit.kvm")
        return {2.5f, vec2(), 25};
    if(file == "reticle.kvm")
        return {3, vec2(), 0};
    if(file == "speedZone.kvm")
        return {1.9f, vec2(-32, 0), 25};
    if(file == "nexus.kvm")
        return {55, vec2(), 500};
    return {1.05f, vec2(), 0}; // reticleLargeCircle, asteroids
}

// The keys, loops and stroke caps the art resources give the models.
void animate_like_the_art_resources(VectorModel& model, VectorModelInstance& instance, const std::string& file)
{
    const eTransitionType linear = TransitionLinear;
    if(file == "shipInvul.kvm" || file == "shipShield.kvm")
    {
        // The glow child is chosen by file; its pSTT point key runs from (0, 0) at 0 to (0, 1) at
        // 700, and the instance loops over that span.
        VectorModel& glow = *model.getChild(file == "shipInvul.kvm" ? "RedGlow" : "YellowGlow");
        glow.addPointKey(four_cc("pSTT"), 0, vec2(0, 0), linear);
        glow.addPointKey(four_cc("pSTT"), 700, vec2(0, 1), linear);
        instance.animateLoop(0, 700);
    }
    else if(file == "healthKit.kvm")
    {
        // Both crosses get stroke and fill colour keys that fade the alpha from 255 to 190 over
        // 50, played back and forth.
        for(const char* cross : {"crossUpDown", "crossLeftRight"})
            for(const uint32_t code : {four_cc("cSTR"), four_cc("cFIL")})
            {
                model.getChild(cross)->addColorKey(code, 0, ColorI(255, 0, 0, 255), linear);
                model.getChild(cross)->addColorKey(code, 50, ColorI(255, 0, 0, 190), linear);
            }
        instance.animatePingPong(0, 50);
        model.setChildStrokeWidthMax("WhiteBox", 28);
    }
    else if(file == "speedZone.kvm")
    {
        VectorModel& arrow = *model.getChild("Arrow");
        arrow.addFloatKey(four_cc("fFTR"), 0, 180, linear);
        arrow.addPointKey(four_cc("pFTT"), 0, vec2(0, 0), linear);
        arrow.addPointKey(four_cc("pFTT"), 50, vec2(1, 0), linear);
        instance.animateLoop(0, 50);
        model.setChildStrokeWidthMax("Arrow", 28);
    }
    else if(file.rfind("asteroid", 0) == 0)
        model.setChildStrokeWidthMax("RockGlow", 28);
    else if(file == "nexus.kvm")
    {
        VectorModel& on = *model.getChild("nexus_on");
        // nexus_on is flagged to rebuild its shape on every draw, and all of its keys share a 2000
        // span that the instance loops over.
        on.flags.set(RebuildShapeEveryDraw);
        const ColorI orange(255, 150, 0, 200), grey(200, 200, 200, 225);
        on.addColorKey(four_cc("cFIL"), 0, orange, TransitionEaseInOutQuad);
        on.addColorKey(four_cc("cFIL"), 1000, ColorI(240, 240, 17, 140), TransitionEaseInOutQuad);
        on.addColorKey(four_cc("cFIL"), 2000, orange, TransitionEaseInOutQuad);
        on.addFloatKey(four_cc("fRST"), 0, -0.155f, linear);
        on.addFloatKey(four_cc("fRST"), 1000, 0.155f, linear);
        on.addFloatKey(four_cc("fRST"), 2000, -0.155f, linear);
        on.addFloatKey(four_cc("fFTR"), 0, 0, linear);
        on.addFloatKey(four_cc("fFTR"), 2000, 360, linear);
        on.addColorKey(four_cc("cSTR"), 0, grey, TransitionEaseInOutQuad);
        on.addColorKey(four_cc("cSTR"), 1000, ColorI(200, 200, 200, 60), TransitionEaseInOutQuad);
        on.addColorKey(four_cc("cSTR"), 2000, grey, TransitionEaseInOutQuad);
        on.addFloatKey(four_cc("fSTW"), 0, 2, linear);
        on.addFloatKey(four_cc("fSTW"), 500, 10, linear);
        on.addFloatKey(four_cc("fSTW"), 2000, 2, linear);
        instance.animateLoop(0, 2000);
    }
}

struct gallery_model
{
    std::string file;
    std::vector<const char*> parts;
    std::unique_ptr<VectorModel> model;
    VectorModelInstance* instance = nullptr;
    // The model's index in the shipped list, which fixes its place in the grid.
    int cell = 0;
};

class ModelGallery : public test::gl_pixel_test
{
protected:
    void SetUp() override
    {
        gl_pixel_test::SetUp();
        // If the base fixture failed fatally there is no usable context, so nothing is loaded.
        if(HasFatalFailure())
            return;
        ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
        // Model paths below are relative ("models/..."), so the working directory is switched to
        // the repository root and restored in TearDown.
        ASSERT_EQ(chdir(test::repository_root().c_str()), 0);
        for(const test::shipped_model& shipped : test::shipped_models())
        {
            gallery_model& entry = models.emplace_back();
            entry.file = shipped.file;
            entry.parts = shipped.parts;
            // Taken after emplace_back, so the first model gets cell 0.
            entry.cell = int(models.size()) - 1;
            entry.model = std::make_unique<VectorModel>();
            ASSERT_TRUE(entry.model->load(("models/" + entry.file).c_str())) << entry.file;
            entry.instance = entry.model->createInstance();
            animate_like_the_art_resources(*entry.model, *entry.instance, entry.file);
            const placing place = placing_of(entry.file);
            // Each instance is advanced once to its placing time, so every frame shows the same
            // moment.
            entry.instance->advanceTime(place.time);
            const vec2 centre(cellWidth / 2.0f + cellWidth * (entry.cell % columns),
                              cellHeight / 2.0f + cellHeight * (entry.cell / columns));
            // The offset is in model units, so it is scaled before it is added: ship.kvm in cell 0
            // has centre (80, 75) and offset (0, -5) x 2.2, giving origin (80, 64).
            entry.instance->setTransform(
                Matrix2D::fromScaleTranslate(vec2(place.scale, place.scale), centre + place.offset * place.scale));
        }
    }
    void TearDown() override
    {
        models.clear(); // their textures go while the context is current
        // previous stays all zeros unless getcwd succeeded, so the directory is restored only when
        // it was saved.
        if(previous[0])
        {
            ASSERT_EQ(chdir(previous), 0);
        }
        gl_pixel_test::TearDown();
    }

    void clear_frame()
    {
        // Opaque black, the background against which ink pixels are counted.
        C.colorf(0, 0, 0, 1);
        C.clear();
    }

    // The frame with only entry drawn.
    test::rgba_image draw_alone(const gallery_model& entry)
    {
        clear_frame();
        test::load_screen_view(C);
        entry.instance->render(C);
        return read_frame();
    }

    std::vector<gallery_model> models;
    char previous[PATH_MAX] = {};
};

bool in_cell(int x, int y, int cell)
{
    const int left = cellWidth * (cell % columns), top = cellHeight * (cell / columns);
    return x >= left && x < left + cellWidth && y >= top && y < top + cellHeight;
}

// Pixels of the cell whose colour differs between a and b.
int cell_differences(const test::rgba_image& a, const test::rgba_image& b, int cell)
{
    // The whole frame is scanned but only pixels inside the cell count, and only the first three
    // bytes, the colour without alpha, are compared.
    int differing = 0;
    for(int y = 0; y < a.height; y++)
        for(int x = 0; x < a.width; x++)
            if(in_cell(x, y, cell) && memcmp(a.at(x, y), b.at(x, y), 3) != 0)
                differing++;
    return differing;
}

} // namespace

TEST_F(ModelGallery, EveryModelDrawsInsideItsCellAndEachNamedPartShows)
{
    for(const gallery_model& entry : models)
    {
        const test::rgba_image shown = draw_alone(entry);
        int inside = 0, outside = 0;
        for(int y = 0; y < shown.height; y++)
            for(int x = 0; x < shown.width; x++)
                if(shown.is_ink(x, y))
                    (in_cell(x, y, entry.cell) ? inside : outside)++;
        // More than 200 ink pixels inside the cell and none outside it.
        EXPECT_GT(inside, 200) << entry.file;
        EXPECT_EQ(outside, 0) << entry.file;

        for(const char* part : entry.parts)
        {
            VectorModel& node = *entry.model->getChild(part);
            node.setVisible(false);
            const test::rgba_image hidden = draw_alone(entry);
            // Visibility is restored before the next part is hidden, so each comparison hides
            // exactly one part.
            node.setVisible(true);
            EXPECT_GT(cell_differences(shown, hidden, entry.cell), 5) << entry.file << ": hiding " << part;
        }
    }
}

TEST_F(ModelGallery, TheGalleryMatchesTheGoldenPicture)
{
    clear_frame();
    test::load_screen_view(C);
    for(const gallery_model& entry : models)
        entry.instance->render(C);
    // After every instance has rendered, the model-view stack must be back to its single matrix,
    // so no model left a push unpopped.
    EXPECT_EQ(C.modelView.size(), 1u);
    const test::rgba_image& image = read_frame();

    // __FILE__ lets the golden file be found next to this source.
    EXPECT_TRUE(test::matches_golden(image, __FILE__, "model_gallery.png"));
}
