// Drawing a model node and its subtree through the canvas.
#include "lumarc/canvas.h"
#include "lumarc/gl_api.h"
#include "lumarc/model_viewport.h"
#include "lumarc/poly_line.h"
#include "lumarc/simple_mesh.h"
#include "lumarc/texture_manager.h"
#include "lumarc/vector_model.h"

namespace orvane
{

void VectorModel::render(canvas& C, const Matrix2D* parentTransform)
{
    if(!visible)
        return;
    // The node's own matrix is built from its decomposed parts; only the root gets a
    // parentTransform, such as an instance's placement.
    Matrix2D matrix = Matrix2D::fromScaleRotateTranslate(scale, rotation, translation);
    if(parentTransform)
        matrix.mul(*parentTransform);
    mat4 expanded;
    matrix.to_mat4_transpose(expanded);
    C.modelView.push();
    C.modelView.mul(expanded);

    // Shapes flagged to rebuild on every draw rebuild their outline before stroke and fill, so
    // animated primitive fields show up; the fill is drawn after the stroke.
    if(flags.test(RebuildShapeEveryDraw) && primitive)
        buildShape();
    if(strokeGeometry)
        renderStroke(C);
    if(fillMesh)
        renderFill(C);
    // Children get no parentTransform because this node's matrix is already on the modelView
    // stack; the push and pop keep it from reaching siblings.
    for(VectorModel* child : children)
        child->render(C, nullptr);

    C.modelView.pop();
}

// The stroke width, for a viewport-scaled stroke relative to the canvas and
// capped at the maximum when one is set.
float VectorModel::viewportStrokeWidth() const
{
    if(!flags.test(ScaleStrokeWithViewport))
        return strokeWidth;
    // Example: if the viewport is twice model_canvas_width wide, a width of 2 becomes 4, and a
    // maxStrokeWidth of 3 caps it at 3; a maxStrokeWidth of 0 means no cap.
    const float width = strokeWidth * getModelViewportWidth() / model_canvas_width;
    return maxStrokeWidth != 0 && width > maxStrokeWidth ? maxStrokeWidth : width;
}

void VectorModel::renderStroke(canvas& C)
{
    // Extruded on every draw, since the width can change with the viewport.
    strokeGeometry->extrudeTriangleList(viewportStrokeWidth());
    if(!strokeTexture)
    {
        renderPolyLine(C, *strokeGeometry, strokeColor, false);
        return;
    }
    const gl_api& g = gl();
    g.glEnable(GL_TEXTURE_2D);
    g.glBindTexture(GL_TEXTURE_2D, strokeTexture->getTextureName());
    g.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    g.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    g.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    g.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    const Matrix2D texTransform =
        Matrix2D::fromScaleRotateTranslate(strokeTexScale, strokeTexRotation, strokeTexTranslation);
    renderPolyLine(C, *strokeGeometry, strokeColor, texTransform, flags.test(StrokeTextureAlongPath));
    // Turned off again so draws after this one are untextured.
    g.glDisable(GL_TEXTURE_2D);
}

void VectorModel::renderFill(canvas& C)
{
    if(!fillTexture)
    {
        fillMesh->render(C, fillColor, false);
        return;
    }
    // Texture coordinates are recomputed from the fill texture transform on each draw while the
    // flag is set, which loadShape does for every shape.
    if(flags.test(FillTextureFollowsTransform))
        fillMesh->applyTexCoords(
            Matrix2D::fromScaleRotateTranslate(fillTexScale, fillTexRotation, fillTexTranslation));
    const gl_api& g = gl();
    g.glEnable(GL_TEXTURE_2D);
    fillTexture->glSet(0);
    fillMesh->render(C, fillColor, true);
    g.glDisable(GL_TEXTURE_2D);
}

} // namespace orvane
