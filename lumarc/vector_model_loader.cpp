// Reading a model file into a VectorModel tree (layout: model_records.h).
//
// Every read is checked: a file that ends inside a record is rejected, and
// so is every count that exceeds its limit (model_limits) or the bytes left
// for what it counts, before anything is allocated for it. A rejected child
// is deleted with its subtree; the nodes read before a rejection stay
// attached, and the caller does not use the model.
#include "core/log.h"
#include "lumarc/file_stream.h"
#include "lumarc/model_records.h"
#include "lumarc/texture_manager.h"
#include "lumarc/vector_model.h"
#include "lumarc/vector_primitive.h"

namespace orvane
{

// The state of one load: the texture table every node of the file shares,
// and what the limits count.
struct VectorModel::LoadContext
{
    // Filled by texture groups as they are read; a shape can resolve only ids entered before it,
    // since its lookup happens while the shape is read.
    array<TexLookup> textures;
    uint32_t textureRecords = 0; // texture records read so far
    uint32_t depth = 0;          // groups around the node being read, below the root
    const char* rejection = "";  // why the file was rejected

    // Records the reason and returns false, so a failing step sets the message and unwinds in one
    // return statement.
    bool reject(const char* why)
    {
        rejection = why;
        return false;
    }
};

namespace
{
const char* const cutShort = "the file ends inside a record";

// The product is taken in 64 bits so a large count cannot wrap: 2,000,000,000 entries of 8 bytes
// make 16,000,000,000, which fails the test instead of wrapping small. Callers pass only positive
// counts.
bool countFits(int32_t count, uint32_t minBytesEach, Stream& stream)
{
    return uint64_t(count) * minBytesEach <= bytes_left(stream);
}
} // namespace

bool VectorModel::load(const char* path)
{
    FileStream stream;
    if(!path || !stream.open(path, "rb"))
    {
        ORVANE_LOG("vantel", "Vector model \"%s\" cannot be opened", path ? path : "");
        return false;
    }
    return loadFrom(stream, path);
}

bool VectorModel::load(Stream& stream)
{
    return loadFrom(stream, "(stream)");
}

bool VectorModel::loadFrom(Stream& stream, const char* source)
{
    // One context per load, passed down the whole recursion of loadFile, loadChild and loadGroup,
    // so texture ids, the texture total and the nesting depth span the file.
    LoadContext load;
    if(loadFile(stream, load))
        return true;
    ORVANE_LOG("vantel", "Vector model \"%s\" rejected at byte %u: %s", source, stream.getPosition(), load.rejection);
    return false;
}

bool VectorModel::loadFile(Stream& stream, LoadContext& load)
{
    int32_t tag = -1;
    if(!stream.read(&tag) || uint32_t(tag) != model_tag::SCEN)
        return load.reject("it does not start with the tag SCEN");
    if(!loadObjectData(stream, load))
        return false;
    int32_t count = 0;
    if(!stream.read(&count))
        return load.reject(cutShort);
    // A zero or negative count reads no entries; only a positive one is checked against the bytes
    // left.
    if(count > 0 && !countFits(count, model_limits::min_entry_bytes, stream))
        return load.reject("it counts more entries than it has bytes for");
    for(int32_t i = 0; i < count; i++)
    {
        if(!stream.read(&tag))
            return load.reject(cutShort);
        // Texture groups and nodes may be interleaved at the root; a texture group serves only
        // shapes that come after it.
        const bool loaded = uint32_t(tag) == model_tag::TGRP ? loadTextureGroup(stream, load)
                                                             : loadChild(stream, uint32_t(tag), load);
        if(!loaded)
            return false;
    }
    return true;
}

bool VectorModel::loadTextureGroup(Stream& stream, LoadContext& load)
{
    int32_t count = 0;
    if(!stream.read(&count))
        return load.reject(cutShort);
    if(count <= 0)
        return true;
    // Subtracting from the limit rather than adding to textureRecords keeps the sum from
    // overflowing; textureRecords never exceeds the limit, since it grows only after this check.
    // Example with a limit of 1024: after 1000 records, a group of 30 is refused because 30 > 24.
    if(uint32_t(count) > model_limits::max_textures - load.textureRecords)
        return load.reject("it holds more than 1024 textures");
    if(!countFits(count, model_limits::min_texture_bytes, stream))
        return load.reject("a texture group counts more textures than the file has bytes for");
    load.textureRecords += uint32_t(count);
    for(int32_t i = 0; i < count; i++)
    {
        int32_t tag = -1;
        TextureData record;
        if(!stream.read(&tag))
            return load.reject(cutShort);
        if(uint32_t(tag) != model_tag::TXTR)
            return load.reject("a texture group holds a tag other than TXTR");
        if(!record.read(stream))
            return load.reject(cutShort);
        addLoadTexture(record, load.textures);
    }
    return true;
}

bool VectorModel::loadObjectData(Stream& stream, LoadContext& load)
{
    ObjectData record;
    if(!record.read(stream))
        return load.reject(cutShort);
    name.set(record.name);
    transform = record.transform;
    visible = record.visible;
    // Render rebuilds its matrix from translation, scale and rotation, so these decomposed parts,
    // not transform, decide where the node draws.
    transform.decompose(translation, scale, rotation);
    return true;
}

bool VectorModel::loadChild(Stream& stream, uint32_t tag, LoadContext& load)
{
    if(tag != model_tag::GRUP && !model_tag::isShape(tag))
        return load.reject("a node tag is neither GRUP nor a shape");
    if(children.size() >= model_limits::max_children)
        return load.reject("a group has more than 4096 children");
    // The children limit is checked before allocation. The parent is set before the child reads
    // itself, and a child that fails is deleted here, so it never joins children.
    VectorModel* child = new(__FILE__, __LINE__) VectorModel;
    child->parent = this;
    if(!child->loadSelf(stream, tag, load))
    {
        delete child;
        return false;
    }
    children.push_back(child);
    return true;
}

bool VectorModel::loadSelf(Stream& stream, uint32_t tag, LoadContext& load)
{
    if(!loadObjectData(stream, load))
        return false;
    // The object record comes first for both groups and shapes; the tag passed by the caller
    // decides what follows it.
    return tag == model_tag::GRUP ? loadGroup(stream, load) : loadShape(stream, tag, load);
}

bool VectorModel::loadGroup(Stream& stream, LoadContext& load)
{
    int32_t count = 0;
    if(!stream.read(&count))
        return load.reject(cutShort);
    if(count <= 0)
        return true;
    // A count over the limit is refused here before any child is made; loadChild checks the same
    // limit again for each child.
    if(uint32_t(count) > model_limits::max_children)
        return load.reject("a group has more than 4096 children");
    if(!countFits(count, model_limits::min_node_bytes, stream))
        return load.reject("a group counts more children than the file has bytes for");
    // Depth is checked only for a group that has children, so an empty group may sit one level
    // past the limit; depth goes back down once all children are read.
    if(load.depth >= model_limits::max_depth)
        return load.reject("groups nest deeper than 32");
    load.depth++;
    for(int32_t i = 0; i < count; i++)
    {
        int32_t tag = -1;
        if(!stream.read(&tag))
            return load.reject(cutShort);
        if(!loadChild(stream, uint32_t(tag), load))
            return false;
    }
    load.depth--;
    return true;
}

bool VectorModel::loadShape(Stream& stream, uint32_t tag, LoadContext& load)
{
    shapeTag = tag;
    // Stroke and fill start enabled and the fill texture follows the transform for every shape;
    // setShapeStyle then sets only the viewport-scaled stroke and along-path flags from the
    // record.
    flags.set(StrokeEnabled | FillEnabled | FillTextureFollowsTransform);
    ShapeData shape;
    if(!shape.read(stream))
        return load.reject(cutShort);
    setShapeStyle(shape);
    primitive = VectorPrimitive::construct(tag);
    if(!primitive->read(stream))
        return load.reject("a primitive record is cut short or counts more points than allowed or present");
    // The outline is built right after the primitive's record is read, before textures are
    // resolved; a texture id of -1 leaves that texture unset.
    buildShape();
    if(shape.strokeTextureId != -1)
        strokeTexture = resolveLoadTexture(shape.strokeTextureId, load.textures);
    if(shape.fillTextureId != -1)
        fillTexture = resolveLoadTexture(shape.fillTextureId, load.textures);
    return true;
}

ref_ptr<TextureObject> VectorModel::resolveLoadTexture(int32_t id, const array<TexLookup>& textures) const
{
    // An unknown id yields an empty pointer, which renderStroke and renderFill treat as
    // untextured.
    ref_ptr<TextureObject> texture = lookupLoadTexture(id, textures);
    if(!texture)
        ORVANE_LOG("vantel", "Vector model part \"%s\" is drawn without texture %d: no texture of that id precedes it",
                   getName(), id);
    return texture;
}

void VectorModel::setShapeStyle(const ShapeData& shape)
{
    strokeWidth = shape.strokeWidth;
    cornerAngle = shape.cornerAngle;
    strokeColor = shape.strokeColor;
    flags.set(ScaleStrokeWithViewport, shape.viewportScaledStroke);
    shape.strokeTextureTransform.decompose(strokeTexTranslation, strokeTexScale, strokeTexRotation);
    flags.set(StrokeTextureAlongPath, shape.strokeTextureAlongPath);
    fillColor = shape.fillColor;
    shape.fillTextureTransform.decompose(fillTexTranslation, fillTexScale, fillTexRotation);
}

} // namespace orvane
