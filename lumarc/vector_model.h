#pragma once
// Vector models: trees of named nodes, each a group or one shape (a
// primitive with a stroke and a fill), placed by its own translation, scale
// and rotation relative to its parent; and their instances, each one
// playback of a model with its own placement and clock.
//
// A model is loaded once from a model file (model_records.h gives the
// layout) and shared. Code adds animation keys to node fields by field code
// (field_code.h): the node codes are bVIS, cSTR, cFIL, uSTA (stroke alpha),
// uFIA (fill alpha), fROT, fSTW, pTRA, pSCL, pSTT, pSTS, fSTR, pFTT, pFTS and
// fFTR; any other code goes to the node's primitive. Keys live on the shared
// tree, so every instance plays the same keys. Drawing an instance sets
// every animated field of the tree to the instance's time, then draws it:
// the values of the last instance drawn stay in the tree until the next.
//
// Lifetime: a tree is built by the loader and lives until its owner (the
// art resources) deletes the root; its nodes, primitives, geometry,
// animations and instances live and die with it. Main thread only.

#include "core/array.h"
#include "core/bit_set.h"
#include "core/color.h"
#include "core/matrix.h"
#include "core/ref_object.h"
#include "core/string.h"
#include "core/vector_math.h"
#include "lumarc/interpolator.h"
#include "lumarc/tween.h"

#include <cstdint>

namespace orvane
{

class canvas;
class PolyLine;
class SimpleMesh;
class Stream;
class TextureObject;
class VectorModelInstance;
class VectorPrimitive;
struct ObjectData;
struct ShapeData;
struct TextureData;

// Bits of VectorModel::flags.
enum VectorModelFlags : uint32_t
{
    StrokeEnabled = 0x01,               // the node has a stroke (every shape node)
    FillEnabled = 0x02,                 // the node has a fill (every shape node)
    RebuildShapeEveryDraw = 0x04,       // path, stroke and fill are rebuilt before each draw
    ScaleStrokeWithViewport = 0x08,     // the stroke width follows the viewport width
    StrokeTextureAlongPath = 0x10,      // stroke texture coordinates run across and along the stroke
    FillTextureFollowsTransform = 0x20, // fill texture coordinates are recomputed at each draw
};

class VectorModel
{
public:
    // One entry of the texture table of a load: a texture record's id and
    // the texture made from it.
    struct TexLookup
    {
        int32_t id;
        ref_ptr<TextureObject> texture;
    };

    VectorModel();
    // Deletes the children (last first), the instances (last first), the
    // primitive, the stroke geometry, the fill mesh and the animations.
    ~VectorModel();
    VectorModel(const VectorModel&) = delete;
    VectorModel& operator=(const VectorModel&) = delete;

    // Reads the model file at path into this node, the root. False when the
    // file can't be opened or is rejected (logged on "vantel" with the
    // reason); the caller must not use a model that was rejected, though the
    // nodes read before the rejection stay attached.
    bool load(const char* path);
    bool load(Stream& stream);

    // A new instance of this model, which the model owns.
    VectorModelInstance* createInstance();
    // The first direct child whose name equals name ignoring case (an
    // unnamed child counts as ""); null when there is none.
    VectorModel* getChild(const char* name) const;
    const char* getName() const { return name.c_str(); }
    // Shows or hides the node and its subtree.
    void setVisible(bool visible_) { visible = visible_; }
    // Caps the viewport-scaled stroke of the direct child getChild finds;
    // nothing when there is none. 0 means no cap.
    void setChildStrokeWidthMax(const char* childName, float maximum);

    // The node field of a node code, else the primitive's field of code
    // (null without a primitive or when it has none). The code's first
    // letter gives the field's type: b bool, c ColorI, f float, i int32_t,
    // p vec2, u unsigned char.
    void* getFieldAddr(uint32_t code);

    // Adds the key (time in milliseconds, value pointing to a value of the
    // code's type) to the animation of the field of code, creating the
    // animation with its first key; a key at an existing time replaces it.
    // False, logged on "vantel", when no field resolves or the code's type
    // letter is unknown: a misspelt part or code animates nothing.
    bool addKey(uint32_t code, float time, const void* value, eTransitionType transition);
    // The same for a vec2, ColorI or float value; false, logged, for a code
    // of another type.
    bool addPointKey(uint32_t code, float time, const vec2& value, eTransitionType transition);
    bool addColorKey(uint32_t code, float time, const ColorI& value, eTransitionType transition);
    bool addFloatKey(uint32_t code, float time, float value, eTransitionType transition);

    // Sets the animations of this node and of its whole subtree, hidden
    // nodes included, to time.
    void setTime(float time);
    // Draws the node and its subtree through C: stroke, then the fill over
    // it, then the children. The node's matrix is its scale, rotation and
    // translation, followed by parentTransform when given (only the root
    // gets one: the instance's placement). Leaves C's stacks as it found them.
    void render(canvas& C, const Matrix2D* parentTransform);
    // Builds the path of the primitive, then the stroke (StrokeEnabled) and
    // the fill (FillEnabled) from it. Nothing without a primitive.
    void buildShape();

    // ---- Read access ----

    VectorModel* getParent() const { return parent; }
    uint32_t getChildCount() const { return children.size(); }
    VectorModel* getChildAt(uint32_t index) const { return children[index]; }
    uint32_t getInstanceCount() const { return instances.size(); }
    bool isVisible() const { return visible; }
    const Matrix2D& getTransform() const { return transform; }
    const vec2& getTranslation() const { return translation; }
    const vec2& getScale() const { return scale; }
    uint32_t getShapeTag() const { return shapeTag; }
    VectorPrimitive* getPrimitive() const { return primitive; }
    float getCornerAngle() const { return cornerAngle; }
    float getStrokeWidth() const { return strokeWidth; }
    float getMaxStrokeWidth() const { return maxStrokeWidth; }
    const ref_ptr<TextureObject>& getStrokeTexture() const { return strokeTexture; }
    const vec2& getStrokeTexTranslation() const { return strokeTexTranslation; }
    const vec2& getStrokeTexScale() const { return strokeTexScale; }
    float getStrokeTexRotation() const { return strokeTexRotation; }
    const ref_ptr<TextureObject>& getFillTexture() const { return fillTexture; }
    const vec2& getFillTexTranslation() const { return fillTexTranslation; }
    const vec2& getFillTexScale() const { return fillTexScale; }
    float getFillTexRotation() const { return fillTexRotation; }
    const PolyLine* getStrokeGeometry() const { return strokeGeometry; }
    const SimpleMesh* getFillMesh() const { return fillMesh; }
    const InterpolatorSet& getInterpolators() const { return interpolators; }

    // Written directly by drawing code just before it draws an instance;
    // a field that also has keys is overwritten by the next setTime.
    float rotation = 0; // degrees
    ColorI strokeColor = ColorI(255, 255, 255, 255);
    ColorI fillColor = ColorI(255, 255, 255, 255);
    // VectorModelFlags; code sets RebuildShapeEveryDraw on nodes whose
    // primitive fields it animates.
    bit_set flags;

private:
    struct LoadContext;

    bool loadFrom(Stream& stream, const char* source);
    bool loadFile(Stream& stream, LoadContext& load);
    bool loadTextureGroup(Stream& stream, LoadContext& load);
    bool loadObjectData(Stream& stream, LoadContext& load);
    bool loadChild(Stream& stream, uint32_t tag, LoadContext& load);
    bool loadSelf(Stream& stream, uint32_t tag, LoadContext& load);
    bool loadGroup(Stream& stream, LoadContext& load);
    bool loadShape(Stream& stream, uint32_t tag, LoadContext& load);
    void setShapeStyle(const ShapeData& shape);
    static void addLoadTexture(const TextureData& record, array<TexLookup>& textures);
    static ref_ptr<TextureObject> lookupLoadTexture(int32_t id, const array<TexLookup>& textures);
    // lookupLoadTexture, logging an id that isn't there.
    ref_ptr<TextureObject> resolveLoadTexture(int32_t id, const array<TexLookup>& textures) const;

    float viewportStrokeWidth() const;
    void renderStroke(canvas& C);
    void renderFill(canvas& C);

    string name;
    Matrix2D transform = Matrix2D(true); // as read from the file
    vec2 translation;
    vec2 scale;                          // (0, 0) until a file sets it
    bool visible = true;
    VectorModel* parent = nullptr;       // not owned
    array<VectorModelInstance*> instances; // owned
    array<VectorModel*> children;        // owned, in file order
    VectorPrimitive* primitive = nullptr; // owned
    uint32_t shapeTag = 0;               // the file tag, LINE ... ELIP
    float cornerAngle = 22.5f;           // degrees
    ref_ptr<TextureObject> strokeTexture;
    vec2 strokeTexTranslation;
    float strokeTexRotation = 0;         // degrees
    vec2 strokeTexScale;
    PolyLine* strokeGeometry = nullptr;  // owned
    ref_ptr<TextureObject> fillTexture;
    SimpleMesh* fillMesh = nullptr;      // owned
    vec2 fillTexTranslation;
    float fillTexRotation = 0;           // degrees
    float strokeWidth = 1;               // model units
    float maxStrokeWidth = 0;            // cap of a viewport-scaled stroke; 0 is none
    vec2 fillTexScale;
    InterpolatorSet interpolators;       // the node's animations, owned
};

// One playback of a model: a placement and a clock in milliseconds. Made by
// VectorModel::createInstance and deleted with its model; the game objects
// that play it hold it without owning it. Inactive until animateLoop or
// animatePingPong starts it.
class VectorModelInstance
{
public:
    // Bits of the play flags.
    enum : uint32_t
    {
        PlayActive = 0x1,   // the clock runs
        PlayForward = 0x2,  // the clock counts up (clear: down)
        PlayPingPong = 0x4, // reverse at either end
        PlayLoop = 0x8,     // jump to the other end
    };

    void setTransform(const Matrix2D& matrix) { placement = matrix; }
    // Plays from start to end and again from start; the time starts at start.
    void animateLoop(float start, float end);
    // Plays from start to end and back, over and over.
    void animatePingPong(float start, float end);
    // Moves the clock by step (up when forward, else down). At or past an
    // end it bounces (ping-pong), wraps (loop) or stops there; the overshoot
    // is dropped, so the time lands exactly on start or end.
    void advanceTime(float step);
    // Sets the model's animations to the current time and draws it with the
    // placement as the root's parent transform.
    void render(canvas& C);

    VectorModel* getModel() const { return model; }
    const Matrix2D& getTransform() const { return placement; }
    float getCurrentTime() const { return currentTime; }
    float getStartTime() const { return startTime; }
    float getEndTime() const { return endTime; }
    bit_set getPlayFlags() const { return playFlags; }

private:
    friend class VectorModel;
    explicit VectorModelInstance(VectorModel* model_);
    void start(float start, float end, uint32_t mode);

    VectorModel* model;   // not owned, never null
    Matrix2D placement = Matrix2D(true);
    float startTime = 0;
    float endTime = 0;
    float currentTime = 0;
    bit_set playFlags;
};

} // namespace orvane
