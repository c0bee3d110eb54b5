// The collision tests of a line against a whole model at an entity's matrix, the stored ground
// triangle, and one model against another for the physics.
#include "core/Debug.h"
#include "core/Matrix.h"
#include "world/ColModel.h"
#include "world/CollisionTests.h"

namespace {

bool IsSeeThrough(uint8_t surface)
{
    return surface == CCollisionTests::kSeeThroughSurface1 || surface == CCollisionTests::kSeeThroughSurface2;
}

bool Skipped(uint8_t surface, bool ignoreSeeThrough)
{
    return ignoreSeeThrough && IsSeeThrough(surface);
}

// Both ends strictly on one side of the triangle's plane: the line cannot meet the triangle. Most
// triangles of a model are passed over by this alone, before the full test is called.
// The ends are taken by value, so that they stay in registers through a model's loop.
inline bool MissesPlane(const CVector p0, const CVector p1, const CCollisionTrianglePlane& plane)
{
    const float d0 = DotProduct(plane.normal, p0) - plane.distance;
    const float d1 = DotProduct(plane.normal, p1) - plane.distance;
    // One sign for both (a product too small to hold counts as not: the full test decides).
    return d0 * d1 > 0.0f;
}

// Calls test(i) for each triangle of the model whose plane the line's ends do not both lie
// strictly on one side of, until it returns true; true then.
template <class Test> bool ForTrianglesCrossed(const CCollisionLine& line, const CColModel& colModel, Test test)
{
    const CVector p0 = line.p0;
    const CVector p1 = line.p1;
    const CCollisionTrianglePlane* planes = colModel.trianglePlanes;
    const int32_t count = colModel.numTriangles;
    for (int32_t i = 0; i < count; i++) {
        if (!MissesPlane(p0, p1, planes[i]) && test(i))
            return true;
    }
    return false;
}

// The line in model space against the model's spheres and boxes, improving best.
void HitSpheresAndBoxes(const CCollisionLine& local, const CColModel& colModel, CCollisionPoint& point, float& best,
                        bool ignoreSeeThrough)
{
    for (int32_t i = 0; i < colModel.numSpheres; i++) {
        if (!Skipped(colModel.spheres[i].surface, ignoreSeeThrough))
            CCollisionTests::LineHitsSphere(local, colModel.spheres[i], point, best);
    }
    for (int32_t i = 0; i < colModel.numBoxes; i++) {
        if (!Skipped(colModel.boxes[i].surface, ignoreSeeThrough))
            CCollisionTests::LineHitsBox(local, colModel.boxes[i], point, best);
    }
}

CCollisionLine ToModelSpace(const CCollisionLine& line, const CMatrix& inverse)
{
    return CCollisionLine(inverse * line.p0, inverse * line.p1);
}

// A point found in model space, taken to world space by the model's matrix.
void ToWorldSpace(CCollisionPoint& point, const CMatrix& matrix)
{
    point.point = matrix * point.point;
    point.normal = Multiply3x3(matrix, point.normal);
}

// The triangle found by the last downward cast, in model space.
CStoredGroundTriangle gCastTriangle;

// CollideTwoModels' work areas: the first model's spheres and lines in the second model's space,
// and what was selected of each model.
CCollisionSphere gSpheresA[CCollisionTests::kMaxSpheresA];
CCollisionLine gLinesA[CCollisionTests::kMaxLinesA];
int32_t gSelectedSpheresA[CCollisionTests::kMaxSpheresA];
int32_t gSelectedSpheresB[CCollisionTests::kMaxSpheresB];
int32_t gSelectedBoxesB[CCollisionTests::kMaxBoxesB];
int32_t gSelectedTrianglesB[CCollisionTests::kMaxTrianglesB];
bool gLineHit[CCollisionTests::kMaxLinesA];
CMatrix gAToB;
CMatrix gBToA;

// A model beyond the work areas is told of once; the rest of it is left out of the tests.
void TraceBeyondLimits(const CColModel& model, const char* what, int32_t limit)
{
    if (model.limitsTraced)
        return;
    model.limitsTraced = true;
    TraceMessage("Collision model with %d spheres, %d lines, %d boxes and %d triangles: only %d %s are tested\n",
                 model.numSpheres, model.numLines, model.numBoxes, model.numTriangles, limit, what);
}

int32_t Limited(const CColModel& model, int32_t count, int32_t limit, const char* what)
{
    if (count <= limit)
        return count;
    TraceBeyondLimits(model, what, limit);
    return limit;
}

// The indices of the model's primitives for which near(i) holds, at most `limit` of them.
template <class Near>
int32_t SelectNear(const CColModel& model, int32_t count, int32_t* selected, int32_t limit, const char* what, Near near)
{
    int32_t taken = 0;
    for (int32_t i = 0; i < count; i++) {
        if (!near(i))
            continue;
        if (taken == limit) {
            TraceBeyondLimits(model, what, limit);
            break;
        }
        selected[taken++] = i;
    }
    return taken;
}

}  // namespace

// ---- lines against models ----------------------------------------------------------------------------

bool CCollisionTests::TestLineAgainstModel(const CCollisionLine& line, const CMatrix& matrix, CColModel& colModel,
                                           bool ignoreSeeThrough)
{
    const CCollisionLine local = ToModelSpace(line, MakeInverseMatrix(matrix));
    if (!LineTouchesBox(local, colModel.boundingBox))
        return false;
    for (int32_t i = 0; i < colModel.numSpheres; i++) {
        if (!Skipped(colModel.spheres[i].surface, ignoreSeeThrough) && LineTouchesSphere(local, colModel.spheres[i]))
            return true;
    }
    for (int32_t i = 0; i < colModel.numBoxes; i++) {
        if (!Skipped(colModel.boxes[i].surface, ignoreSeeThrough) && LineTouchesBox(local, colModel.boxes[i]))
            return true;
    }
    return colModel.numTriangles > 0 && GetTrianglePlanes(colModel) &&
           ForTrianglesCrossed(local, colModel, [&](int32_t i) {
               const CCollisionTriangle& triangle = colModel.triangles[i];
               return !Skipped(triangle.surface, ignoreSeeThrough) &&
                      LineTouchesTriangle(local, colModel.vertices, triangle, colModel.trianglePlanes[i]);
           });
}

namespace {

// The nearest hit of a line, or of a vertical line (which also records the triangle it hit), on
// a model at its matrix, when it is nearer than best.
template <bool Vertical>
bool CastAtModel(const CCollisionLine& line, const CMatrix& matrix, CColModel& colModel, CCollisionPoint& point,
                 float& best, bool ignoreSeeThrough, CStoredGroundTriangle* stored)
{
    // The transposed rotation undoes an entity's matrix: it is a rotation and a move.
    const CCollisionLine local = ToModelSpace(line, MakeInverseMatrix(matrix));
    const bool touchesBox = Vertical ? CCollisionTests::VerticalLineTouchesBox(local, colModel.boundingBox)
                                     : CCollisionTests::LineTouchesBox(local, colModel.boundingBox);
    if (!touchesBox)
        return false;
    gCastTriangle.valid = false;
    float localBest = best;
    HitSpheresAndBoxes(local, colModel, point, localBest, ignoreSeeThrough);
    if (colModel.numTriangles > 0 && CCollisionTests::GetTrianglePlanes(colModel)) {
        ForTrianglesCrossed(local, colModel, [&](int32_t i) {
            const CCollisionTriangle& triangle = colModel.triangles[i];
            const CCollisionTrianglePlane& plane = colModel.trianglePlanes[i];
            if (Skipped(triangle.surface, ignoreSeeThrough))
                return false;
            if (Vertical)
                CCollisionTests::VerticalLineHitsTriangle(local, colModel.vertices, triangle, plane, point, localBest,
                                                          &gCastTriangle);
            else
                CCollisionTests::LineHitsTriangle(local, colModel.vertices, triangle, plane, point, localBest);
            return false;
        });
    }
    if (!(localBest < best))
        return false;
    ToWorldSpace(point, matrix);
    if (gCastTriangle.valid && stored) {
        for (int v = 0; v < 3; v++)
            stored->vertices[v] = matrix * gCastTriangle.vertices[v];
        stored->valid = true;
    }
    best = localBest;
    return true;
}

}  // namespace

bool CCollisionTests::CastLineAtModel(const CCollisionLine& line, const CMatrix& matrix, CColModel& colModel,
                                      CCollisionPoint& point, float& best, bool ignoreSeeThrough)
{
    return CastAtModel<false>(line, matrix, colModel, point, best, ignoreSeeThrough, nullptr);
}

bool CCollisionTests::CastDownAtModel(const CCollisionLine& line, const CMatrix& matrix, CColModel& colModel,
                                      CCollisionPoint& point, float& best, bool ignoreSeeThrough,
                                      CStoredGroundTriangle* stored)
{
    return CastAtModel<true>(line, matrix, colModel, point, best, ignoreSeeThrough, stored);
}

// ---- one model against another ---------------------------------------------------------------------

int32_t CCollisionTests::CollideTwoModels(const CMatrix& matrixA, const CColModel& modelA, const CMatrix& matrixB,
                                          CColModel& modelB, CCollisionPoint* points, int32_t maxPoints,
                                          CCollisionPoint* linePoints, float* lineFractions)
{
    gAToB = MakeInverseMatrix(matrixB) * matrixA;
    gBToA = MakeInverseMatrix(matrixA) * matrixB;

    CCollisionSphere boundsA = modelA.boundingSphere;
    boundsA.centre = gAToB * modelA.boundingSphere.centre;
    if (!SphereOverlapsBox(boundsA, modelB.boundingBox))
        return 0;

    const int32_t spheresA = Limited(modelA, modelA.numSpheres, kMaxSpheresA, "spheres of the first model");
    const int32_t linesA = Limited(modelA, modelA.numLines, kMaxLinesA, "lines of the first model");
    for (int32_t i = 0; i < spheresA; i++) {
        gSpheresA[i] = modelA.spheres[i];
        gSpheresA[i].centre = gAToB * modelA.spheres[i].centre;
    }
    for (int32_t i = 0; i < linesA; i++)
        gLinesA[i] = CCollisionLine(gAToB * modelA.lines[i].p0, gAToB * modelA.lines[i].p1);

    int32_t selectedA = 0;
    for (int32_t i = 0; i < spheresA; i++) {
        if (SphereOverlapsBox(gSpheresA[i], modelB.boundingBox))
            gSelectedSpheresA[selectedA++] = i;
    }
    if (selectedA == 0 && linesA == 0)
        return 0;

    // What of the second model lies near the first.
    const int32_t selectedSpheresB = SelectNear(modelB, modelB.numSpheres, gSelectedSpheresB, kMaxSpheresB,
                                                "spheres of the second model", [&](int32_t i) {
                                                    CCollisionSphere inA = modelB.spheres[i];
                                                    inA.centre = gBToA * modelB.spheres[i].centre;
                                                    return SphereOverlapsBox(inA, modelA.boundingBox);
                                                });
    const int32_t selectedBoxesB =
        SelectNear(modelB, modelB.numBoxes, gSelectedBoxesB, kMaxBoxesB, "boxes of the second model",
                   [&](int32_t i) { return SphereOverlapsBox(boundsA, modelB.boxes[i]); });
    int32_t selectedTrianglesB = 0;
    if (modelB.numTriangles > 0 && GetTrianglePlanes(modelB)) {
        selectedTrianglesB = SelectNear(modelB, modelB.numTriangles, gSelectedTrianglesB, kMaxTrianglesB,
                                        "triangles of the second model", [&](int32_t i) {
                                            return SphereTouchesTriangle(boundsA, modelB.vertices, modelB.triangles[i],
                                                                         modelB.trianglePlanes[i]);
                                        });
    }
    if (selectedSpheresB == 0 && selectedBoxesB == 0 && selectedTrianglesB == 0)
        return 0;

    // Each selected sphere of the first model gives its nearest contact, while there is room.
    int32_t count = 0;
    for (int32_t s = 0; s < selectedA && count < maxPoints; s++) {
        const CCollisionSphere& sphere = gSpheresA[gSelectedSpheresA[s]];
        CCollisionPoint& point = points[count];
        float best = kFarAway;
        bool hit = false;
        for (int32_t i = 0; i < selectedSpheresB; i++)
            hit |= SphereHitsSphere(sphere, modelB.spheres[gSelectedSpheresB[i]], point, best);
        for (int32_t i = 0; i < selectedBoxesB; i++)
            hit |= SphereHitsBox(sphere, modelB.boxes[gSelectedBoxesB[i]], point, best);
        for (int32_t i = 0; i < selectedTrianglesB; i++) {
            const int32_t t = gSelectedTrianglesB[i];
            hit |=
                SphereHitsTriangle(sphere, modelB.vertices, modelB.triangles[t], modelB.trianglePlanes[t], point, best);
        }
        if (hit)
            count++;
    }
    for (int32_t i = 0; i < count; i++)
        ToWorldSpace(points[i], matrixB);

    if (!linePoints || !lineFractions)
        return count;
    for (int32_t l = 0; l < linesA; l++) {
        gLineHit[l] = false;
        for (int32_t i = 0; i < selectedSpheresB; i++)
            gLineHit[l] |=
                LineHitsSphere(gLinesA[l], modelB.spheres[gSelectedSpheresB[i]], linePoints[l], lineFractions[l]);
        for (int32_t i = 0; i < selectedBoxesB; i++)
            gLineHit[l] |= LineHitsBox(gLinesA[l], modelB.boxes[gSelectedBoxesB[i]], linePoints[l], lineFractions[l]);
        for (int32_t i = 0; i < selectedTrianglesB; i++) {
            const int32_t t = gSelectedTrianglesB[i];
            gLineHit[l] |= LineHitsTriangle(gLinesA[l], modelB.vertices, modelB.triangles[t], modelB.trianglePlanes[t],
                                            linePoints[l], lineFractions[l]);
        }
        if (gLineHit[l])
            ToWorldSpace(linePoints[l], matrixB);
    }
    return count;
}
