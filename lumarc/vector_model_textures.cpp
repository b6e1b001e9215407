// The textures of a model file: each texture record makes an image texture
// from "./images/<file name>" or a generated falloff texture, and enters it
// in the load's table under the record's id. A record that can't make a
// usable texture enters nothing (logged), and shapes naming its id are
// drawn without it.
//
// Model textures are bound as GL_TEXTURE_2D and addressed 0..1, so only
// sides that are powers of two are taken. A file name is outside input made
// into a path: one that could leave "./images/" or be cut short is refused.
#include "core/log.h"
#include "core/ranged_values.h"
#include "lumarc/gfx_util.h"
#include "lumarc/model_records.h"
#include "lumarc/texture_manager.h"
#include "lumarc/vector_model.h"

#include <GL/gl.h>
#include <cstring>

namespace orvane
{

namespace
{
constexpr char imageFolder[] = "./images/";
constexpr uint32_t pathBufferSize = 256;

// The ramp of each ramp type of a texture record.
const FalloffRamp ramps[] = {linearRampCallback,   cosRampCallback,        expRampCallback,
                             particleRampCallback, trailRampCallback,      repairLineRampCallback,
                             repairCircleRampCallback};
constexpr int32_t rampCount = int32_t(sizeof(ramps) / sizeof(ramps[0]));

void refuse(const TextureData& record, const char* why)
{
    ORVANE_LOG("vantel", "Vector model texture %d not made: %s", record.id, why);
}

// Why the record's file name can't name a file in the image folder; null
// when it can.
const char* unusableFileName(const TextureData& record)
{
    const char* fileName = record.fileName;
    if(strlen(fileName) != record.fileNameLength)
        return "its file name holds a zero byte";
    if(strchr(fileName, '/') || strchr(fileName, '\\'))
        return "its file name holds a path separator";
    if(strstr(fileName, ".."))
        return "its file name holds \"..\"";
    if(sizeof(imageFolder) - 1 + record.fileNameLength >= pathBufferSize)
        return "its path is longer than 255 characters";
    return nullptr;
}

ref_ptr<TextureObject> imageTexture(const TextureData& record)
{
    if(const char* why = unusableFileName(record))
    {
        refuse(record, why);
        return ref_ptr<TextureObject>();
    }
    char path[pathBufferSize]; // unusableFileName made sure the name fits
    memcpy(path, imageFolder, sizeof(imageFolder) - 1);
    memcpy(path + sizeof(imageFolder) - 1, record.fileName, record.fileNameLength + 1);
    ref_ptr<TextureObject> texture = TextureManager().loadTexture(path);
    if(texture && texture->getTarget() != GL_TEXTURE_2D)
    {
        refuse(record, "the image's sides are not powers of two");
        return ref_ptr<TextureObject>();
    }
    return texture;
}

ref_ptr<TextureObject> falloffTexture(const TextureData& record)
{
    if(record.rampType < 0 || record.rampType >= rampCount)
    {
        refuse(record, "its ramp type is not 0..6");
        return ref_ptr<TextureObject>();
    }
    if(record.size < 1 || record.size > model_limits::max_falloff_size || !IsPow2(uint32_t(record.size)))
    {
        refuse(record, "its size is not a power of two from 1 to 1024");
        return ref_ptr<TextureObject>();
    }
    return createFalloffTextureRGBA(unsigned(record.size), record.rampParameter, ramps[record.rampType],
                                    record.radial, false);
}
} // namespace

void VectorModel::addLoadTexture(const TextureData& record, array<TexLookup>& textures)
{
    const ref_ptr<TextureObject> texture = record.fileNameLength ? imageTexture(record) : falloffTexture(record);
    if(!texture)
        return;
    textures.increment();
    textures.last().id = record.id;
    textures.last().texture = texture;
}

ref_ptr<TextureObject> VectorModel::lookupLoadTexture(int32_t id, const array<TexLookup>& textures)
{
    for(const TexLookup& entry : textures)
        if(entry.id == id)
            return entry.texture;
    return ref_ptr<TextureObject>();
}

} // namespace orvane
