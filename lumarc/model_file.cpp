// Writing a model file from its records.
#include "lumarc/model_file.h"

#include "lumarc/vector_primitive.h"

namespace orvane
{

// Deleting each child runs its destructor in turn, so the whole subtree below a node goes with it.
ModelFileNode::~ModelFileNode()
{
    delete primitive;
    for(ModelFileNode* child : children)
        delete child;
}

ModelFile::~ModelFile()
{
    for(ModelFileNode* child : children)
        delete child;
}

namespace
{
// Declared ahead because writeNode and writeChildren call each other to walk nested groups.
bool writeNode(const ModelFileNode& node, Stream& stream);

bool writeChildren(const array<ModelFileNode*>& children, Stream& stream)
{
    // Each child is written as its tag and then its body; the first failed write stops the walk
    // and leaves the stream partly written.
    for(const ModelFileNode* child : children)
        if(!write_i32(stream, int32_t(child->tag)) || !writeNode(*child, stream))
            return false;
    return true;
}

// The node's body: its object record, then its children or its shape.
bool writeNode(const ModelFileNode& node, Stream& stream)
{
    if(!node.object.write(stream))
        return false;
    if(node.tag == model_tag::GRUP)
        return write_i32(stream, int32_t(node.children.size())) && writeChildren(node.children, stream);
    // A shape needs a primitive of its own tag; this check comes after the object record, which is
    // already written.
    if(!node.primitive || node.primitive->getTag() != node.tag)
        return false;
    return node.shape.write(stream) && node.primitive->write(stream);
}

bool writeTextureGroup(const array<TextureData>& textures, Stream& stream)
{
    // Textures are written as a TGRP tag, their count, and then each texture behind a TXTR tag.
    if(!write_i32(stream, int32_t(model_tag::TGRP)) || !write_i32(stream, int32_t(textures.size())))
        return false;
    for(const TextureData& texture : textures)
        if(!write_i32(stream, int32_t(model_tag::TXTR)) || !texture.write(stream))
            return false;
    return true;
}
} // namespace

bool writeModelFile(const ModelFile& file, Stream& stream)
{
    const bool hasTextures = !file.textures.is_empty();
    // The texture group counts as one root entry, so three children plus some textures give 4.
    const int32_t entries = int32_t(file.children.size() + (hasTextures ? 1 : 0));
    if(!write_i32(stream, int32_t(model_tag::SCEN)) || !file.root.write(stream) || !write_i32(stream, entries))
        return false;
    if(hasTextures && !writeTextureGroup(file.textures, stream))
        return false;
    return writeChildren(file.children, stream);
}

} // namespace orvane
