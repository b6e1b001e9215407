#pragma once
// The shape primitives of vector models: line, rectangle, circle, ellipse,
// star and polygon. Each turns itself into an outline path (buildPath) and
// gives the addresses of its animatable fields by field code (field_code.h).
//
// Circles, ellipses and stars are centred on the origin: their position is
// kept and animatable but does not enter the path; the model node's own
// translation places them. Closed shapes repeat their first point at the
// end of the path.
//
// In a model file each primitive's record follows its node's shape record
// (model_records.h); read and write handle exactly that record.
//
// Lifetime: owned by the model node whose shape they are.

#include "core/array.h"
#include "core/vector_math.h"
#include "lumarc/field_code.h"

#include <cstdint>

namespace orvane
{

class Stream;

class VectorPrimitive
{
public:
    // A new primitive of the class of a file tag (LINE, POLY, RECT, STAR,
    // CIRC, ELIP); null for any other tag. The caller owns it.
    static VectorPrimitive* construct(uint32_t tag);

    virtual ~VectorPrimitive() = default;
    // The field named by code, of the type the code's first letter gives;
    // null for a code the primitive doesn't have.
    virtual void* getFieldAddr(uint32_t code) { return nullptr; }
    // Reads the primitive's record; false when the stream ends inside it or
    // it holds more than the stream has left. Fields may then be partly set.
    virtual bool read(Stream& stream) = 0;
    // Appends the outline to points.
    virtual void buildPath(array<vec2>& points) const = 0;
    // Writes the record read reads; false when the stream refused a byte.
    virtual bool write(Stream& stream) const = 0;
    // The file tag of the primitive's class.
    virtual uint32_t getTag() const = 0;
};

// start, end (open).
class LinePrimitive : public VectorPrimitive
{
public:
    static constexpr uint32_t tag = four_cc("LINE");
    void* getFieldAddr(uint32_t code) override;
    bool read(Stream& stream) override;
    void buildPath(array<vec2>& points) const override;
    bool write(Stream& stream) const override;
    uint32_t getTag() const override { return tag; }

    vec2 start; // pSTA
    vec2 end;   // pEND
};

// The four corners from position, then position again (5 points).
class RectPrimitive : public VectorPrimitive
{
public:
    static constexpr uint32_t tag = four_cc("RECT");
    void* getFieldAddr(uint32_t code) override;
    bool read(Stream& stream) override;
    void buildPath(array<vec2>& points) const override;
    bool write(Stream& stream) const override;
    uint32_t getTag() const override { return tag; }

    vec2 position; // pPOS
    vec2 extent;   // pEXT
};

// A regular polygon of 32 vertices, then the first again (33 points).
class CirclePrimitive : public VectorPrimitive
{
public:
    static constexpr uint32_t tag = four_cc("CIRC");
    void* getFieldAddr(uint32_t code) override;
    bool read(Stream& stream) override;
    void buildPath(array<vec2>& points) const override;
    bool write(Stream& stream) const override;
    uint32_t getTag() const override { return tag; }

    vec2 position;  // pPOS
    float radius = 0; // fRAD
};

// An ellipse of 33 vertices, then the first again (34 points).
class EllipsePrimitive : public VectorPrimitive
{
public:
    static constexpr uint32_t tag = four_cc("ELIP");
    void* getFieldAddr(uint32_t code) override;
    bool read(Stream& stream) override;
    void buildPath(array<vec2>& points) const override;
    bool write(Stream& stream) const override;
    uint32_t getTag() const override { return tag; }

    vec2 position; // pPOS
    vec2 radii;    // pRAD
};

// PolyBuilder's star, then the first vertex again.
class StarPrimitive : public VectorPrimitive
{
public:
    static constexpr uint32_t tag = four_cc("STAR");
    void* getFieldAddr(uint32_t code) override;
    bool read(Stream& stream) override;
    void buildPath(array<vec2>& points) const override;
    bool write(Stream& stream) const override;
    uint32_t getTag() const override { return tag; }

    vec2 position;         // pPOS
    int32_t pointCount = 0; // iSID; clamped to 3..256 when the path is built
    float radius = 0;       // fRAD, outer radius
    float innerRadius = 0;  // fIRD
    float innerOffset = 0;  // fRST, radians
};

// The points; when closed and not empty, the first point again. No
// animatable fields. A record's negative point count means no points; one
// above max_points, or more points than the stream has bytes left, is
// refused (ear-clipping the fill is cubic in the count).
class PolygonPrimitive : public VectorPrimitive
{
public:
    static constexpr uint32_t tag = four_cc("POLY");
    static constexpr int32_t max_points = 1024;
    bool read(Stream& stream) override;
    void buildPath(array<vec2>& points) const override;
    bool write(Stream& stream) const override;
    uint32_t getTag() const override { return tag; }

    bool closed = false;
    array<vec2> points;
};

} // namespace orvane
