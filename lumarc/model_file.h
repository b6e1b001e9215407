#pragma once
// A model file held as its records, in file order, and the writer that
// writes it in the layout the loader reads (model_records.h). The art
// generator describes every model of the game this way; tests build files
// to load with it.
//
// Lifetime: a ModelFile owns its nodes, and each node owns its primitive
// and its children.

#include "core/array.h"
#include "lumarc/model_records.h"

#include <cstdint>

namespace orvane
{

class Stream;
class VectorPrimitive;

// A group (tag GRUP, with children) or a shape (a shape tag, a shape record
// and a primitive of that tag).
struct ModelFileNode
{
    ModelFileNode() = default;
    ~ModelFileNode();
    ModelFileNode(const ModelFileNode&) = delete;
    ModelFileNode& operator=(const ModelFileNode&) = delete;

    uint32_t tag = model_tag::GRUP;
    ObjectData object;
    ShapeData shape;                      // shapes only
    VectorPrimitive* primitive = nullptr; // shapes only; owned
    array<ModelFileNode*> children;       // groups only; owned, in file order
};

struct ModelFile
{
    ModelFile() = default;
    ~ModelFile();
    ModelFile(const ModelFile&) = delete;
    ModelFile& operator=(const ModelFile&) = delete;

    ObjectData root;
    array<TextureData> textures;    // one texture group ahead of the children; none when empty
    array<ModelFileNode*> children; // the root's children; owned, in file order
};

// Writes file to stream; false when the stream refused a byte or a shape
// node has no primitive of its tag.
bool writeModelFile(const ModelFile& file, Stream& stream);

} // namespace orvane
