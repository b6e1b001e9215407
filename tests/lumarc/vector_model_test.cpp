// Vector models: finding parts, field codes, animation keys, setting the
// time, instance clocks, and drawing against the GL recorder (order, hiding,
// placement, viewport-scaled strokes, textures, shapes rebuilt per draw).
#include "core/log.h"
#include "lumarc/canvas.h"
#include "lumarc/field_code.h"
#include "lumarc/keyframe_animation.h"
#include "lumarc/model_viewport.h"
#include "lumarc/poly_line.h"
#include "lumarc/simple_mesh.h"
#include "lumarc/texture_manager.h"
#include "lumarc/vector_model.h"
#include "tests/lumarc/gl_recorder.h"
#include "tests/support/log_lines.h"
#include "tests/lumarc/model_fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace orvane;
using test_support::log_lines;
using namespace orvane::test;

namespace
{
// Fixture that enables the "vantel" channel and loads a model file into a fresh root. The viewport
// query is set through a free function, so TearDown clears it to keep it from reaching later
// tests.
class VectorModels : public ::testing::Test
{
protected:
    void SetUp() override { ORVANE_LOG_ENABLE("vantel"); }
    void TearDown() override { setModelViewportQuery(nullptr); }

    // Loads file into root; every test's file must load.
    void load(ModelFile& file) { ASSERT_TRUE(load_bytes(root, bytes_of(file))); }

    gl_recorder gl;
    canvas C;
    VectorModel root;
};

// The glBegin primitives in call order.
std::vector<int> begun(const gl_recorder& gl)
{
    // Collects the first argument of each glBegin, the primitive mode, so tests can compare draw
    // order as a list.
    std::vector<int> primitives;
    for(const gl_call& call : gl.of(gl_entry::glBegin))
        primitives.push_back(int(call.args[0]));
    return primitives;
}

ShapeData fill_only(ColorI fill)
{
    // A stroke colour with alpha 0 leaves the stroke undrawn, so only the fill's primitive is
    // issued.
    ShapeData style;
    style.strokeColor = ColorI(255, 255, 255, 0);
    style.fillColor = fill;
    return style;
}
} // namespace

// ---- Parts and fields ----

TEST_F(VectorModels, GetChildIgnoresCaseAndSearchesDirectChildrenOnly)
{
    ModelFile file;
    file.children.push_back(group_node("Hull", {shape_node("Inner", circle_primitive(3))}));
    file.children.push_back(shape_node("ShipOutline", circle_primitive(5)));
    file.children.push_back(shape_node("", circle_primitive(5)));
    load(file);

    // Matching ignores case but needs the whole name, so "Ship" finds nothing.
    EXPECT_EQ(root.getChild("shipoutline"), root.getChildAt(1));
    EXPECT_EQ(root.getChild("SHIPOUTLINE"), root.getChildAt(1));
    // Inner sits under Hull, so only Hull's own lookup finds it.
    EXPECT_EQ(root.getChild("Inner"), nullptr) << "a grandchild is not a part of the root";
    EXPECT_EQ(root.getChildAt(0)->getChild("inner"), root.getChildAt(0)->getChildAt(0));
    // The unnamed third child is matched by the empty name.
    EXPECT_EQ(root.getChild(""), root.getChildAt(2)) << "an unnamed child answers to the empty name";
    EXPECT_EQ(root.getChild("Ship"), nullptr);
    EXPECT_EQ(root.getChildAt(1)->getParent(), &root);
}

TEST_F(VectorModels, FieldCodesNameTheNodesFieldsThenThePrimitives)
{
    ModelFile file;
    file.children.push_back(shape_node("Star", star_primitive(5, 10, 4, 0)));
    file.children.push_back(group_node("Group", {}));
    load(file);
    VectorModel& star = *root.getChild("Star");
    // The star's primitive; the table below lists its field addresses after the node's own.
    auto* primitive = static_cast<StarPrimitive*>(star.getPrimitive());

    const struct
    {
        const char code[5];
        const void* field;
    } cases[] = {
        {"cSTR", &star.strokeColor},         {"cFIL", &star.fillColor},
        {"uSTA", &star.strokeColor.a},       {"uFIA", &star.fillColor.a},
        {"fROT", &star.rotation},            {"pTRA", &star.getTranslation()},
        {"pSCL", &star.getScale()},          {"pSTT", &star.getStrokeTexTranslation()},
        {"pSTS", &star.getStrokeTexScale()}, {"pFTT", &star.getFillTexTranslation()},
        {"pFTS", &star.getFillTexScale()},   {"pPOS", &primitive->position},
        {"iSID", &primitive->pointCount},    {"fRAD", &primitive->radius},
        {"fIRD", &primitive->innerRadius},   {"fRST", &primitive->innerOffset},
        {"pEXT", nullptr},                   {"xROT", nullptr},
    };
    // Each code must resolve to exactly the address in the table, and the last two codes resolve
    // to null.
    for(const auto& c : cases)
        EXPECT_EQ(star.getFieldAddr(four_cc(c.code)), c.field) << c.code;
    // These four resolve to fields not exposed here, so only a non-null address is checked.
    EXPECT_NE(star.getFieldAddr(four_cc("bVIS")), nullptr);
    EXPECT_NE(star.getFieldAddr(four_cc("fSTW")), nullptr);
    EXPECT_NE(star.getFieldAddr(four_cc("fSTR")), nullptr);
    EXPECT_NE(star.getFieldAddr(four_cc("fFTR")), nullptr);
    EXPECT_EQ(root.getChild("Group")->getFieldAddr(four_cc("fRAD")), nullptr) << "a group has no primitive";
}

// ---- Keys ----

TEST_F(VectorModels, AKeyThatNamesNoFieldOrTheWrongTypeIsRefusedAndLogged)
{
    ModelFile file;
    file.children.push_back(shape_node("Ring", circle_primitive(5)));
    load(file);
    VectorModel& ring = *root.getChild("Ring");
    log_lines log;

    // Five refusals: an unknown code, a float key for a point field, point and colour keys for a
    // float field, and a primitive code on a root without a primitive. Together they add no
    // animation and log five lines.
    EXPECT_FALSE(ring.addFloatKey(four_cc("fXYZ"), 0, 1, TransitionLinear));
    EXPECT_FALSE(ring.addFloatKey(four_cc("pTRA"), 0, 1, TransitionLinear)) << "a point field";
    EXPECT_FALSE(ring.addPointKey(four_cc("fROT"), 0, vec2(1, 1), TransitionLinear));
    EXPECT_FALSE(ring.addColorKey(four_cc("fROT"), 0, ColorI(1, 2, 3, 4), TransitionLinear));
    EXPECT_FALSE(root.addFloatKey(four_cc("fRAD"), 0, 1, TransitionLinear)) << "the root has no primitive";
    EXPECT_EQ(ring.getInterpolators().size(), 0u);
    ASSERT_EQ(log.lines.size(), 5u);
    EXPECT_NE(log.lines[0].find("fXYZ"), std::string::npos) << log.lines[0];
    // The logged line names the code and the node, in quotes.
    EXPECT_NE(log.lines[0].find("\"Ring\""), std::string::npos) << log.lines[0];

    // Valid keys of three kinds; setTime(0) then writes each key's value into its field.
    EXPECT_TRUE(ring.addFloatKey(four_cc("fRAD"), 0, 7, TransitionLinear));
    EXPECT_TRUE(ring.addColorKey(four_cc("cSTR"), 0, ColorI(1, 2, 3, 4), TransitionLinear));
    const unsigned char alpha = 9;
    // addKey takes the value by address, here one byte of alpha.
    EXPECT_TRUE(ring.addKey(four_cc("uFIA"), 0, &alpha, TransitionLinear));
    ring.setTime(0);
    EXPECT_EQ(static_cast<CirclePrimitive*>(ring.getPrimitive())->radius, 7);
    EXPECT_EQ(ring.strokeColor.b, 3);
    EXPECT_EQ(ring.fillColor.a, 9);
}

TEST_F(VectorModels, KeysOfOneFieldShareOneAnimationAndAKeyAtAnExistingTimeReplacesIt)
{
    ModelFile file;
    file.children.push_back(shape_node("Ring", circle_primitive(5)));
    load(file);
    VectorModel& ring = *root.getChild("Ring");

    ring.addFloatKey(four_cc("fROT"), 0, 0, TransitionLinear);
    ring.addFloatKey(four_cc("fROT"), 100, 10, TransitionLinear);
    // A second key at time 100 replaces the value 10 with 20 rather than adding a third key.
    ring.addFloatKey(four_cc("fROT"), 100, 20, TransitionLinear);
    ring.addFloatKey(four_cc("fSTW"), 0, 3, TransitionLinear);
    // Two keyed fields give two animations, found by the address of the animated field.
    ASSERT_EQ(ring.getInterpolators().size(), 2u);
    auto* rotation = dynamic_cast<KeyFrameAnimation<float>*>(ring.getInterpolators().find(&ring.rotation));
    ASSERT_NE(rotation, nullptr);
    EXPECT_EQ(rotation->getKeys().size(), 2u);

    ring.setTime(100);
    EXPECT_EQ(ring.rotation, 20);
    // Halfway from 0 to 20 is 10. The single key on the other field holds its value at any time.
    ring.setTime(50);
    EXPECT_EQ(ring.rotation, 10);
    EXPECT_EQ(ring.getStrokeWidth(), 3);
}

TEST_F(VectorModels, SettingTheTimeReachesEveryNodeOfTheSubtreeHiddenOrNot)
{
    ModelFile file;
    file.children.push_back(group_node("Hidden", {shape_node("Deep", circle_primitive(5))}));
    // The group is hidden, yet setTime still reaches Deep inside it.
    file.children.last()->object.visible = false;
    load(file);
    VectorModel& deep = *root.getChild("Hidden")->getChild("Deep");
    deep.addFloatKey(four_cc("fROT"), 0, 0, TransitionLinear);
    deep.addFloatKey(four_cc("fROT"), 1000, 100, TransitionLinear);

    // 250 of 1000 along 0 to 100 gives 25.
    root.setTime(250);
    EXPECT_FLOAT_EQ(deep.rotation, 25);
}

// ---- Instance clocks ----

TEST_F(VectorModels, InstanceClocksWrapBounceAndStopExactlyOnTheirEnds)
{
    struct step
    {
        float by;
        float time;
        bool forward;
    };
    // Loop: 690 + 30 = 720 passes 700, so the clock wraps to 0 and the extra 20 is lost; 670 + 30
    // lands on 700 and wraps as well. Ping-pong: 690 + 30 stops at 700 and turns back, and 30 more
    // gives 670. From 700, 690 back gives 10, 30 more stops at 0 and turns forward, and 5 then
    // gives 5.
    const struct
    {
        const char* what;
        bool ping_pong;
        float from;
        std::vector<step> steps;
    } cases[] = {
        {"loop wraps to the start, dropping the overshoot", false, 690, {{30, 0, true}, {30, 30, true}}},
        {"loop lands on the end and wraps", false, 670, {{30, 0, true}}},
        {"ping-pong bounces at the end", true, 690, {{30, 700, false}, {30, 670, false}}},
        {"ping-pong bounces at the start", true, 690, {{30, 700, false}, {690, 10, false}, {30, 0, true}, {5, 5, true}}},
    };
    for(const auto& c : cases)
    {
        VectorModel model;
        // A fresh model for each case, so no clock state carries over between cases.
        VectorModelInstance* instance = model.createInstance();
        if(c.ping_pong)
            instance->animatePingPong(0, 700);
        else
            instance->animateLoop(0, 700);
        // Choosing a range leaves the clock at 0.
        EXPECT_EQ(instance->getCurrentTime(), 0) << c.what;
        // Walk to the starting time in one step that stays inside the range.
        instance->advanceTime(c.from);
        for(const step& s : c.steps)
        {
            instance->advanceTime(s.by);
            EXPECT_EQ(instance->getCurrentTime(), s.time) << c.what;
            EXPECT_EQ(instance->getPlayFlags().test(VectorModelInstance::PlayForward), s.forward) << c.what;
        }
    }
}

TEST_F(VectorModels, AnInstanceIsStillUntilStartedAndBelongsToItsModel)
{
    VectorModelInstance* instance = root.createInstance();
    // Without animateLoop or animatePingPong, the clock ignores advanceTime.
    instance->advanceTime(100);
    EXPECT_EQ(instance->getCurrentTime(), 0);
    EXPECT_EQ(instance->getModel(), &root);
    // Creating an instance counts it on the model.
    EXPECT_EQ(root.getInstanceCount(), 1u);
}

// ---- Drawing ----

TEST_F(VectorModels, ShapesDrawStrokeThenFillInFileOrderAndHiddenGroupsNothing)
{
    ModelFile file;
    ShapeData both = stroke_only();
    both.fillColor = ColorI(255, 0, 0, 255);
    file.children.push_back(shape_node("First", rect_primitive(vec2(0, 0), vec2(4, 2)), both));
    file.children.push_back(shape_node("Second", polygon_primitive(true, {vec2(0, 0), vec2(4, 0), vec2(0, 4)}), both));
    file.children.push_back(group_node("Off", {shape_node("Shown", circle_primitive(5), both)}));
    file.children.last()->object.visible = false;
    load(file);

    // Drawing must push and pop the model-view stack evenly.
    const uint32_t depth = C.modelView.size();
    root.render(C, nullptr);
    // First's stroke and fill come first, then Second's, and the hidden group adds nothing. The
    // rectangle fills as a fan and the three-point polygon as triangles.
    EXPECT_EQ(begun(gl), (std::vector<int>{GL_LINES, GL_TRIANGLE_FAN, GL_LINES, GL_TRIANGLES}));
    EXPECT_EQ(C.modelView.size(), depth);

    gl.clear();
    // With the group shown and First hidden, Second draws, then Shown, whose circle also fills as
    // a fan.
    root.getChild("Off")->setVisible(true);
    root.getChild("First")->setVisible(false);
    root.render(C, nullptr);
    EXPECT_EQ(begun(gl), (std::vector<int>{GL_LINES, GL_TRIANGLES, GL_LINES, GL_TRIANGLE_FAN}));
}

TEST_F(VectorModels, AStrokeOfAlphaZeroLeavesTheFillAndTheNextParts)
{
    ModelFile file;
    // Faded's stroke has alpha 0, so only its fill fan is drawn, and Next's line still follows.
    file.children.push_back(shape_node("Faded", rect_primitive(vec2(0, 0), vec2(4, 2)), fill_only(ColorI(9, 9, 9, 255))));
    file.children.push_back(shape_node("Next", line_primitive(vec2(0, 0), vec2(4, 0))));
    load(file);
    root.render(C, nullptr);
    EXPECT_EQ(begun(gl), (std::vector<int>{GL_TRIANGLE_FAN, GL_LINES}));
}

TEST_F(VectorModels, ANodeIsPlacedByItsOwnTransformInsideItsParentsAndTheInstancesLast)
{
    ModelFile file;
    // The fill's hub is the centre of the rectangle, (2, 1).
    file.children.push_back(group_node("Group",
                                       {shape_node("Turned", rect_primitive(vec2(0, 0), vec2(4, 2)),
                                                   fill_only(ColorI(1, 1, 1, 255)),
                                                   Matrix2D::fromScaleRotateTranslate(vec2(1, 1), 90, vec2(10, 0)))},
                                       Matrix2D::fromTranslation(vec2(0, 5))));
    load(file);
    VectorModelInstance* instance = root.createInstance();
    instance->setTransform(Matrix2D::fromScaleTranslate(vec2(2, 2), vec2(100, 50)));
    root.rotation = 90; // as drawing code turns a model's root

    instance->render(C);
    const std::vector<vec2> vertices = gl.vertices();
    ASSERT_FALSE(vertices.empty());
    // (2, 1) turned by 90 degrees is (-1, 2); moved by (10, 0): (9, 2); by
    // the group's (0, 5): (9, 7); turned with the root: (-7, 9); then scaled
    // by 2 and moved by (100, 50).
    EXPECT_NEAR(vertices[0].x, 86, 1e-4);
    EXPECT_NEAR(vertices[0].y, 68, 1e-4);
    // After the instance draws, the model-view stack is back to one entry.
    EXPECT_EQ(C.modelView.size(), 1u);
}

TEST_F(VectorModels, ViewportScaledStrokesFollowTheViewportUpToTheirCap)
{
    ModelFile file;
    ShapeData scaled = stroke_only(2);
    scaled.viewportScaledStroke = true;
    file.children.push_back(shape_node("Scaled", line_primitive(vec2(0, 0), vec2(10, 0)), scaled));
    file.children.push_back(shape_node("Plain", line_primitive(vec2(0, 0), vec2(10, 0)), stroke_only(2)));
    load(file);
    // lastWidth holds the width used by the most recent draw of each node's stroke.
    const PolyLine& scaledStroke = *root.getChild("Scaled")->getStrokeGeometry();
    const PolyLine& plainStroke = *root.getChild("Plain")->getStrokeGeometry();

    root.render(C, nullptr);
    EXPECT_EQ(scaledStroke.lastWidth, 2) << "without a screen framework the viewport is the canvas";

    // With a viewport of 1600, the scaled stroke of 2 draws at 4, while the plain stroke keeps 2.
    setModelViewportQuery([] { return 1600.0f; });
    root.render(C, nullptr);
    EXPECT_EQ(scaledStroke.lastWidth, 4);
    EXPECT_EQ(plainStroke.lastWidth, 2);

    // Names match ignoring case. The cap on Plain has no effect, and the unknown name changes
    // nothing.
    root.setChildStrokeWidthMax("scaled", 3);
    root.setChildStrokeWidthMax("Plain", 1);
    root.setChildStrokeWidthMax("nobody", 1);
    root.render(C, nullptr);
    EXPECT_EQ(scaledStroke.lastWidth, 3);
    EXPECT_EQ(plainStroke.lastWidth, 2) << "the cap is for viewport-scaled strokes only";

    root.setChildStrokeWidthMax("Scaled", 5);
    root.render(C, nullptr);
    EXPECT_EQ(scaledStroke.lastWidth, 4) << "a cap above the width changes nothing";
}

TEST_F(VectorModels, TexturedStrokesAndFillsBindTheirTexturesAsTwoDimensional)
{
    ModelFile file;
    // Records 7 and 8 carry the ids that the style's stroke and fill texture ids refer to.
    file.textures.push_back(falloff_record(7));
    file.textures.push_back(falloff_record(8, 1, 32, false));
    ShapeData style = stroke_only(3);
    style.strokeTextureId = 7;
    style.fillTextureId = 8;
    style.fillColor = ColorI(255, 255, 255, 255);
    file.children.push_back(shape_node("Both", circle_primitive(10), style));
    load(file);
    const VectorModel& node = *root.getChild("Both");
    const unsigned strokeName = node.getStrokeTexture()->getTextureName();
    const unsigned fillName = node.getFillTexture()->getTextureName();
    // Distinct names show that the two ids loaded as two textures.
    ASSERT_NE(strokeName, fillName);

    gl.clear();
    root.render(C, nullptr);
    std::vector<gl_call> sequence;
    std::string listed;
    // Keeps only the 2D enables and disables, binds, parameters and glBegin calls, and lists them
    // for the failure message.
    for(const gl_call& call : gl.calls)
    {
        const bool texture_switch = (call.entry == gl_entry::glEnable || call.entry == gl_entry::glDisable) &&
                                    call.args[0] == GL_TEXTURE_2D;
        if(texture_switch || call.entry == gl_entry::glBindTexture || call.entry == gl_entry::glTexParameteri ||
           call.entry == gl_entry::glBegin)
        {
            sequence.push_back(call);
            listed += call.text() + "\n";
        }
    }
    // Stroke: enable, bind, four parameters (linear filters, clamping to edge), triangles,
    // disable. Fill: enable, bind, fan, disable, with no parameters set for it.
    ASSERT_EQ(sequence.size(), 12u) << listed;
    EXPECT_TRUE(sequence[0].is(gl_entry::glEnable, GL_TEXTURE_2D)) << listed;
    EXPECT_TRUE(sequence[1].is(gl_entry::glBindTexture, GL_TEXTURE_2D, strokeName)) << listed;
    EXPECT_TRUE(sequence[2].is(gl_entry::glTexParameteri, GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR));
    EXPECT_TRUE(sequence[3].is(gl_entry::glTexParameteri, GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR));
    EXPECT_TRUE(sequence[4].is(gl_entry::glTexParameteri, GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE));
    EXPECT_TRUE(sequence[5].is(gl_entry::glTexParameteri, GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE));
    EXPECT_TRUE(sequence[6].is(gl_entry::glBegin, GL_TRIANGLES)) << listed;
    EXPECT_TRUE(sequence[7].is(gl_entry::glDisable, GL_TEXTURE_2D)) << listed;
    EXPECT_TRUE(sequence[8].is(gl_entry::glEnable, GL_TEXTURE_2D)) << listed;
    EXPECT_TRUE(sequence[9].is(gl_entry::glBindTexture, GL_TEXTURE_2D, fillName)) << listed;
    EXPECT_TRUE(sequence[10].is(gl_entry::glBegin, GL_TRIANGLE_FAN)) << listed;
    EXPECT_TRUE(sequence[11].is(gl_entry::glDisable, GL_TEXTURE_2D)) << listed;
}

TEST_F(VectorModels, ShapesFlaggedToRebuildFollowTheirAnimatedPrimitiveFields)
{
    ModelFile file;
    file.children.push_back(shape_node("Star", star_primitive(5, 10, 4, 0), fill_only(ColorI(1, 1, 1, 255))));
    load(file);
    VectorModel& star = *root.getChild("Star");
    // The keyed field goes from 0 to 0.5 over 1000, so at 500 its animated value is 0.25.
    star.addFloatKey(four_cc("fRST"), 0, 0, TransitionLinear);
    star.addFloatKey(four_cc("fRST"), 1000, 0.5f, TransitionLinear);
    VectorModelInstance* instance = root.createInstance();
    instance->animateLoop(0, 1000);
    // The third fill vertex, taken as an inner point of the star.
    const vec2 inner_point_at_start = star.getFillMesh()->vertices[2];

    instance->advanceTime(500);
    instance->render(C);
    EXPECT_EQ(star.getFillMesh()->vertices[2], inner_point_at_start) << "not flagged: built once at load";

    // With the flag set, the mesh is rebuilt from the animated fields on each draw, so the inner
    // point moves.
    star.flags.set(RebuildShapeEveryDraw);
    instance->render(C);
    const vec2 turned = star.getFillMesh()->vertices[2];
    EXPECT_NE(turned, inner_point_at_start);
    EXPECT_NEAR(turned.len(), 4, 1e-4) << "the inner point stays on the inner radius";
}

TEST_F(VectorModels, TwoInstancesShareTheTreeAndTheLastOneDrawnLeavesItsValues)
{
    // The keys sit on the root itself, so both instances write one shared rotation field.
    root.addFloatKey(four_cc("fROT"), 0, 0, TransitionLinear);
    root.addFloatKey(four_cc("fROT"), 1000, 90, TransitionLinear);
    VectorModelInstance* early = root.createInstance();
    VectorModelInstance* late = root.createInstance();
    early->animateLoop(0, 2000);
    late->animateLoop(0, 2000);
    // late is at time 1000, rotation 90; early is at 0, rotation 0.
    late->advanceTime(1000);

    late->render(C);
    EXPECT_EQ(root.rotation, 90);
    early->render(C);
    EXPECT_EQ(root.rotation, 0);
    root.rotation = 45; // drawing code writes a field just before it draws
    EXPECT_EQ(root.rotation, 45);
    // Each draw applies its instance's time to the keyed fields first, overwriting the 45.
    late->render(C);
    EXPECT_EQ(root.rotation, 90) << "a field with keys is set again by the next draw";
}
