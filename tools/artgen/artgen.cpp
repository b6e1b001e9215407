// artgen: writes every vector model and image of the game.
//
//   artgen DIR     writes DIR/models/*.kvm (19 files) and DIR/images/* (6)
//
// Everything is drawn by this program's own code (the models in
// *_models.cpp, the images in art_images.cpp); the same program gives the
// same bytes. tools/make_art.sh runs it and keeps the hash manifests.
#include "lumarc/file_stream.h"
#include "lumarc/model_file.h"
#include "tools/artgen/art_images.h"
#include "tools/artgen/art_models.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <string>

using namespace orvane;

namespace
{
bool makeFolder(const std::string& path)
{
    if(mkdir(path.c_str(), 0755) == 0 || errno == EEXIST)
        return true;
    fprintf(stderr, "artgen: cannot make %s\n", path.c_str());
    return false;
}

bool writeModel(const artgen::ModelRecipe& recipe, const std::string& folder)
{
    ModelFile file;
    recipe.describe(file);
    const std::string path = folder + "/" + recipe.fileName;
    FileStream stream;
    if(!stream.open(path.c_str(), "wb") || !writeModelFile(file, stream))
    {
        fprintf(stderr, "artgen: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    if(argc != 2)
    {
        fprintf(stderr, "usage: artgen DIR\n");
        return 2;
    }
    const std::string root = argv[1];
    const std::string models = root + "/models", images = root + "/images";
    if(!makeFolder(root) || !makeFolder(models) || !makeFolder(images))
        return 1;
    bool written = true;
    for(unsigned i = 0; i < artgen::modelRecipeCount; i++)
        written = writeModel(artgen::modelRecipes[i], models) && written;
    written = artgen::writeImages(images) && written;
    return written ? 0 : 1;
}
