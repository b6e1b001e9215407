#pragma once
// read_model_file: reads a model file into its records (ModelFile), so a
// file can be written again with writeModelFile and compared byte for byte.
// Meant for files the writer made: one texture group at most, ahead of the
// nodes (a file with its textures elsewhere reads as well, but is written
// back with them first). Uses the records' own readers, the ones the loader
// uses. False for a file cut short or holding an unknown tag.

#include "lumarc/model_file.h"
#include "lumarc/vector_primitive.h"

#include <memory>

namespace orvane::test
{

inline ModelFileNode* read_model_node(Stream& stream, uint32_t tag, int depth)
{
    auto node = std::make_unique<ModelFileNode>();
    node->tag = tag;
    if(depth > 64 || !node->object.read(stream))
        return nullptr;
    if(tag == model_tag::GRUP)
    {
        int32_t count = 0;
        if(!stream.read(&count))
            return nullptr;
        for(int32_t i = 0; i < count; i++)
        {
            int32_t child_tag = 0;
            if(!stream.read(&child_tag))
                return nullptr;
            ModelFileNode* child = read_model_node(stream, uint32_t(child_tag), depth + 1);
            if(!child)
                return nullptr;
            node->children.push_back(child);
        }
        return node.release();
    }
    node->primitive = VectorPrimitive::construct(tag);
    if(!node->primitive || !node->shape.read(stream) || !node->primitive->read(stream))
        return nullptr;
    return node.release();
}

inline bool read_model_file(Stream& stream, ModelFile& file)
{
    int32_t tag = 0, count = 0;
    if(!stream.read(&tag) || uint32_t(tag) != model_tag::SCEN || !file.root.read(stream) || !stream.read(&count))
        return false;
    for(int32_t i = 0; i < count; i++)
    {
        if(!stream.read(&tag))
            return false;
        if(uint32_t(tag) != model_tag::TGRP)
        {
            ModelFileNode* node = read_model_node(stream, uint32_t(tag), 0);
            if(!node)
                return false;
            file.children.push_back(node);
            continue;
        }
        int32_t textures = 0;
        if(!stream.read(&textures))
            return false;
        for(int32_t t = 0; t < textures; t++)
        {
            TextureData record;
            if(!stream.read(&tag) || uint32_t(tag) != model_tag::TXTR || !record.read(stream))
                return false;
            file.textures.push_back(record);
        }
    }
    return true;
}

} // namespace orvane::test
