// Vector-model files from outside: the input is a model file, loaded with
// VectorModel::load (layout in lumarc/model_records.h). Textures go to the
// GL recorder. Image names are looked up in ./images/ of the working
// directory as the game does (the fuzzer's relative paths forbid moving
// elsewhere): from the repository's root the game's own images decode. A
// model that loads is drawn once, as the game would. Seeds: the game's 19
// committed models and a few crafted files.
#include "lumarc/canvas.h"
#include "lumarc/file_stream.h"
#include "lumarc/model_records.h"
#include "lumarc/vector_model.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/lumarc/gl_recorder.h"
#include "tests/lumarc/memory_stream.h"
#include "tests/lumarc/shipped_art.h"

#include <dirent.h>

#include <string>

using namespace orvane;

namespace
{
// Groups nested depth deep, then a textured star and an image texture.
fuzz::bytes crafted(int depth)
{
    test::memory_stream out;
    write_i32(out, int32_t(model_tag::SCEN));
    ObjectData().write(out);
    write_i32(out, 2);
    write_i32(out, int32_t(model_tag::TGRP));
    write_i32(out, 2);
    TextureData falloff;
    falloff.id = 1;
    falloff.rampType = 3;
    falloff.size = 8;
    falloff.radial = true;
    write_i32(out, int32_t(model_tag::TXTR));
    falloff.write(out);
    TextureData image;
    image.id = 2;
    memcpy(image.fileName, "goalzone.png", 13);
    write_i32(out, int32_t(model_tag::TXTR));
    image.write(out);
    for(int level = 0; level < depth; level++)
    {
        write_i32(out, int32_t(model_tag::GRUP));
        ObjectData().write(out);
        write_i32(out, 1);
    }
    write_i32(out, int32_t(model_tag::STAR));
    ObjectData().write(out);
    ShapeData style;
    style.strokeTextureId = 1;
    style.fillTextureId = 2;
    style.write(out);
    write_vec2(out, vec2());
    write_i32(out, 5);
    write_f32(out, 10);
    write_f32(out, 4);
    write_f32(out, 0.1f);
    return out.bytes;
}

std::vector<fuzz::bytes> make_seeds()
{
    std::vector<fuzz::bytes> seeds = {crafted(0), crafted(3)};
    const std::string models = test::repository_root() + "/models";
    if(DIR* folder = opendir(models.c_str()))
    {
        while(dirent* entry = readdir(folder))
        {
            const std::string name = entry->d_name;
            if(name.size() > 4 && name.compare(name.size() - 4, 4, ".kvm") == 0)
                seeds.push_back(test::read_file(models + "/" + name));
        }
        closedir(folder);
    }
    return seeds;
}

test::gl_recorder* recorder;
canvas* drawing;
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::enable_logging();
    fuzz::write_seeds_if_asked(*argc, *argv, make_seeds);
    recorder = new test::gl_recorder(false);
    drawing = new canvas;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    test::memory_stream stream(data, size);
    VectorModel model;
    if(model.load(stream))
    {
        VectorModelInstance* instance = model.createInstance();
        instance->setTransform(Matrix2D::fromScaleTranslate(vec2(2, 2), vec2(400, 300)));
        instance->render(*drawing);
    }
    return 0;
}
