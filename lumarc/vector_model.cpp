// VectorModel: the node tree, its field codes, its clock and its shape.
#include "lumarc/vector_model.h"

#include "lumarc/field_code.h"
#include "lumarc/poly_line.h"
#include "lumarc/simple_mesh.h"
#include "lumarc/texture_manager.h"
#include "lumarc/vector_primitive.h"

#include <strings.h>

namespace orvane
{

VectorModel::VectorModel() = default;

VectorModel::~VectorModel()
{
    // Children go first, each deleting its own subtree, then the instances, whose model pointer
    // refers to this node.
    for(uint32_t i = children.size(); i-- > 0;)
        delete children[i];
    for(uint32_t i = instances.size(); i-- > 0;)
        delete instances[i];
    delete primitive;
    delete strokeGeometry;
    delete fillMesh;
}

VectorModelInstance* VectorModel::createInstance()
{
    VectorModelInstance* instance = new(__FILE__, __LINE__) VectorModelInstance(this);
    // Recorded so the destructor deletes the instance along with the model.
    instances.push_back(instance);
    return instance;
}

VectorModel* VectorModel::getChild(const char* childName) const
{
    // Searches direct children only, in file order, so the first of two children with the same
    // name wins.
    for(VectorModel* child : children)
        if(strcasecmp(child->getName(), childName) == 0)
            return child;
    return nullptr;
}

void VectorModel::setChildStrokeWidthMax(const char* childName, float maximum)
{
    if(VectorModel* child = getChild(childName))
        child->maxStrokeWidth = maximum;
}

void* VectorModel::getFieldAddr(uint32_t code)
{
    switch(code)
    {
    // Each four-character code maps to one node field; codes not listed here fall through to the
    // primitive after the switch.
    case four_cc("bVIS"):
        return &visible;
    case four_cc("cSTR"):
        return &strokeColor;
    case four_cc("cFIL"):
        return &fillColor;
    // The alpha codes point at a byte inside the colour fields, so a node animating both cSTR and
    // uSTA writes the same byte.
    case four_cc("uSTA"):
        return &strokeColor.a;
    case four_cc("uFIA"):
        return &fillColor.a;
    case four_cc("fROT"):
        return &rotation;
    case four_cc("fSTW"):
        return &strokeWidth;
    case four_cc("pTRA"):
        return &translation;
    case four_cc("pSCL"):
        return &scale;
    case four_cc("pSTT"):
        return &strokeTexTranslation;
    case four_cc("pSTS"):
        return &strokeTexScale;
    case four_cc("fSTR"):
        return &strokeTexRotation;
    case four_cc("pFTT"):
        return &fillTexTranslation;
    case four_cc("pFTS"):
        return &fillTexScale;
    case four_cc("fFTR"):
        return &fillTexRotation;
    }
    // Without a primitive, a code not listed above resolves to no field.
    return primitive ? primitive->getFieldAddr(code) : nullptr;
}

void VectorModel::setTime(float time)
{
    interpolators.setTime(time);
    // Children are updated whether or not they are visible, so a hidden subtree keeps its
    // animations in step.
    for(VectorModel* child : children)
        child->setTime(time);
}

void VectorModel::buildShape()
{
    if(!primitive || !flags.test(StrokeEnabled | FillEnabled))
        return;
    array<vec2> path;
    // One path serves both the stroke and the fill.
    primitive->buildPath(path);
    if(flags.test(StrokeEnabled))
    {
        // The stroke geometry is made on the first build and reused on later ones.
        if(!strokeGeometry)
            strokeGeometry = new(__FILE__, __LINE__) PolyLine;
        strokeGeometry->cornerAngle = cornerAngle;
        strokeGeometry->setSource(path, false);
    }
    if(flags.test(FillEnabled))
    {
        if(!fillMesh)
            fillMesh = new(__FILE__, __LINE__) SimpleMesh;
        // The fill's texture transform is rebuilt from the fill texture fields at every build, so
        // keyed changes to those fields take effect here.
        const Matrix2D texTransform = Matrix2D::fromScaleRotateTranslate(fillTexScale, fillTexRotation,
                                                                         fillTexTranslation);
        // The last argument is false only for POLY shapes.
        fillMesh->buildFromPath(path, texTransform, shapeTag != four_cc("POLY"));
    }
}

} // namespace orvane
