/*
 * Checks the vector, matrix, compressed matrix, quaternion and rectangle code against values
 * worked out by hand. Results that carry rounding go through helpers that compare component by
 * component within a tolerance, while exact comparisons are kept for values that should come
 * through untouched. A matrix is treated as three axis rows plus a position row, and one sample
 * with a rotation and an offset serves several of the matrix tests. The tests that attach a kit
 * matrix share a fixture that watches the kit's live count, so ownership is tested along with the
 * values.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/BoundedBytes.h"
#include "core/CompressedMatrix.h"
#include "core/Matrix.h"
#include "core/Quaternion.h"
#include "core/Rect.h"
#include "core/Vector.h"
#include "core/Vector2D.h"
#include "platform/kit/Kit.h"

namespace {

constexpr float kPi = 3.1415927f;

// The tolerance is absolute and applies to each component on its own, so tests with larger numbers
// or longer chains of arithmetic pass a wider one.
void ExpectNear(const CVector& actual, const CVector& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

void ExpectIdentity(const CMatrix& m, float tolerance = 1e-5f)
{
    ExpectNear(m.right, CVector(1, 0, 0), tolerance);
    ExpectNear(m.forward, CVector(0, 1, 0), tolerance);
    ExpectNear(m.up, CVector(0, 0, 1), tolerance);
    ExpectNear(m.position, CVector(0, 0, 0), tolerance);
}

// Turns about all three axes and has an offset in each coordinate, so a mistake in one row or in
// the handling of the position shows up in the result.
CMatrix RigidSample()
{
    CMatrix m;
    m.SetRotate(0.3f, -1.1f, 2.4f);
    // Set after the rotation, so that a setter which clears the position cannot wipe it.
    m.position = CVector(12.5f, -7.0f, 3.25f);
    return m;
}

}  // namespace

// A vector is divided by its length: (3, 4, 0) has length 5 and becomes (0.6, 0.8, 0). The zero
// vector has no direction to keep, so the result is defined as the X axis.
TEST(Vector, NormaliseScalesToUnitLengthAndTurnsZeroIntoXAxis)
{
    struct Case
    {
        CVector in;
        CVector out;
    } cases[] = {
        {{0, 0, 0}, {1, 0, 0}},
        {{0, 0, 5}, {0, 0, 1}},
        {{3, 4, 0}, {0.6f, 0.8f, 0}},
        {{-2, 0, 0}, {-1, 0, 0}},
    };
    for (const Case& c : cases) {
        CVector v = c.in;
        v.Normalise();
        ExpectNear(v, c.out);
    }
    CVector2D flat(0, 0);
    flat.Normalise();
    EXPECT_EQ(flat, CVector2D(1, 0));
}

TEST(Vector, MagnitudeAndCrossProduct)
{
    // 4 + 9 + 36 = 49, whose root is 7.
    EXPECT_FLOAT_EQ(CVector(2, 3, 6).Magnitude(), 7.0f);
    EXPECT_FLOAT_EQ(CVector(2, 3, 6).MagnitudeSqr(), 49.0f);
    EXPECT_EQ(CrossProduct(CVector(1, 0, 0), CVector(0, 1, 0)), CVector(0, 0, 1));
    // Swapping the operands flips the sign, which fixes the handedness of the product.
    EXPECT_EQ(CrossProduct(CVector(0, 1, 0), CVector(1, 0, 0)), CVector(0, 0, -1));
    // (1, 2, 3) + (4, 5, 6) is (5, 7, 9), and taking away (2, 2, 2) leaves (3, 5, 7).
    EXPECT_EQ(VectorSubtract(VectorAdd(CVector(1, 2, 3), CVector(4, 5, 6)), VectorScale(2, CVector(1, 1, 1))),
              CVector(3, 5, 7));
}

TEST(Matrix, RotateZQuarterTurnMapsLocalAxes)
{
    CMatrix m;
    m.SetRotateZ(kPi / 2);
    // A positive angle carries X onto Y and Y onto negative X. The float angle is not exactly a
    // quarter turn, so the cosine leaves a tiny remainder and the comparison needs a tolerance.
    ExpectNear(Multiply3x3(m, CVector(1, 0, 0)), CVector(0, 1, 0));
    ExpectNear(Multiply3x3(m, CVector(0, 1, 0)), CVector(-1, 0, 0));
    ExpectNear(m.position, CVector(0, 0, 0));
}

TEST(Matrix, OnlyFormsKeepPositionAndFullFormsClearIt)
{
    CMatrix m;
    m.SetTranslate(1, 2, 3);
    m.SetRotateXOnly(0.5f);
    EXPECT_EQ(m.position, CVector(1, 2, 3));
    m.SetRotateYOnly(0.5f);
    EXPECT_EQ(m.position, CVector(1, 2, 3));
    // A positive turn about Y tips the right row towards negative Z: about (0.878, 0, -0.479) for
    // 0.5 radians.
    ExpectNear(m.right, CVector(std::cos(0.5f), 0, -std::sin(0.5f)));
    m.SetRotateY(0.5f);
    EXPECT_EQ(m.position, CVector(0, 0, 0));
    m.SetScale(2.0f);
    EXPECT_EQ(m.forward, CVector(0, 2, 0));
}

TEST(Matrix, SetRotateIsYThenXThenZ)
{
    const float ax = 0.4f, ay = -0.7f, az = 1.3f;
    CMatrix combined;
    combined.SetRotate(ax, ay, az);
    CMatrix rx, ry, rz;
    rx.SetRotateX(ax);
    ry.SetRotateY(ay);
    rz.SetRotateZ(az);
    // The right-hand operand acts first, so the nested product reads Y, then X, then Z. Rotations
    // about different axes do not commute, and three unequal angles make a wrong order visible.
    const CMatrix expected = MultiplyMatrices(rz, MultiplyMatrices(rx, ry));
    ExpectNear(combined.right, expected.right);
    ExpectNear(combined.forward, expected.forward);
    ExpectNear(combined.up, expected.up);
}

TEST(Matrix, RotateTurnsEveryRowIncludingPosition)
{
    CMatrix m;
    m.SetTranslate(1, 0, 0);
    // Rotating an existing matrix swings its position about the origin as well, so the offset (1,
    // 0, 0) moves to (0, 1, 0). The X turn below then carries that on to (0, 0, 1).
    m.RotateZ(kPi / 2);
    ExpectNear(m.position, CVector(0, 1, 0));
    ExpectNear(m.right, CVector(0, 1, 0));
    m.RotateX(kPi / 2);
    ExpectNear(m.position, CVector(0, 0, 1));

    CMatrix a = RigidSample();
    CMatrix b = a;
    a.Rotate(0.2f, 0.3f, 0.4f);
    CMatrix r;
    r.SetRotate(0.2f, 0.3f, 0.4f);
    // The same holds for a general rotation: a row of the result is the old row, kept in b,
    // multiplied by the rotation alone.
    ExpectNear(a.position, Multiply3x3(r, b.position));
    ExpectNear(a.forward, Multiply3x3(r, b.forward));
}

TEST(Matrix, InverseOfRigidMatrixGivesIdentity)
{
    const CMatrix a = RigidSample();
    // The inverse must cancel from either side. The tolerance is wider because offsets as large as
    // 12.5 are multiplied and summed before they cancel.
    ExpectIdentity(MultiplyMatrices(a, MakeInverseMatrix(a)), 1e-4f);
    ExpectIdentity(MultiplyMatrices(MakeInverseMatrix(a), a), 1e-4f);

    CMatrix inPlace = a;
    // Source and target are the same object, so the result must not depend on rows that were
    // already overwritten.
    InvertMatrix(inPlace, inPlace);
    ExpectIdentity(MultiplyMatrices(a, inPlace), 1e-4f);
}

TEST(Matrix, PointAndDirectionTransforms)
{
    const CMatrix a = RigidSample();
    const CVector local(1.5f, -2.0f, 0.25f);
    const CVector world = MultiplyMatrixVector(a, local);
    // Local coordinates act as weights on the rows, added to the position.
    ExpectNear(world, a.position + 1.5f * a.right - 2.0f * a.forward + 0.25f * a.up);
    // The way back removes the position first and then applies the transpose, which equals the
    // inverse only because the rows are orthonormal.
    ExpectNear(Multiply3x3Transposed(world - a.position, a), local, 1e-4f);
}

TEST(Matrix, ReorthogonaliseRestoresOrthonormalRows)
{
    CMatrix m;
    m.SetRotateZ(0.6f);
    // These nudges spoil both lengths and right angles. The right row gains 0.03 in z while up is
    // still (0, 0, 1), so their dot product starts at 0.03 and has to return to 0.
    m.right = m.right + CVector(0.02f, -0.01f, 0.03f);
    m.forward = m.forward + CVector(-0.03f, 0.01f, 0.0f);
    m.position = CVector(5, 6, 7);
    m.Reorthogonalise();
    EXPECT_NEAR(DotProduct(m.right, m.forward), 0.0f, 1e-5f);
    EXPECT_NEAR(DotProduct(m.right, m.up), 0.0f, 1e-5f);
    EXPECT_NEAR(m.up.Magnitude(), 1.0f, 1e-5f);
    EXPECT_NEAR(m.right.Magnitude(), 1.0f, 1e-5f);
    EXPECT_EQ(m.position, CVector(5, 6, 7));
}

// Compares the number of live kit matrices before and after a test. TearDown runs once the test
// body has ended, when its local matrices are already destroyed, so an owned kit matrix that was
// not released shows up as a difference.
class AttachedMatrix : public ::testing::Test
{
protected:
    void SetUp() override { mLiveBefore = kit::MatrixLiveCount(); }
    void TearDown() override { EXPECT_EQ(kit::MatrixLiveCount(), mLiveBefore); }
    int mLiveBefore = 0;
};

TEST_F(AttachedMatrix, RowsMapOntoKitRows)
{
    kit::Matrix* k = kit::MatrixCreate();
    CMatrix m;
    m.SetRotateZ(0.3f);
    m.position = CVector(1, 2, 3);
    // Passing true hands the kit matrix over to m, which is why the test does not destroy it
    // itself.
    m.AttachRwMatrixAndWrite(k, true);
    EXPECT_FLOAT_EQ(k->right.x, m.right.x);
    // The kit names its rows differently: forward is stored in its up row, and up in its at row.
    EXPECT_FLOAT_EQ(k->up.x, m.forward.x);
    EXPECT_FLOAT_EQ(k->at.z, m.up.z);
    EXPECT_FLOAT_EQ(k->pos.y, 2.0f);
    EXPECT_EQ(k->flags & kit::MATRIX_IDENTITY, 0u);

    // Reads the rows back through a second matrix that does not own the kit matrix. It is
    // destroyed before m and must leave the kit matrix for m to release.
    CMatrix read(k, false);
    EXPECT_EQ(read.forward, m.forward);
    EXPECT_EQ(read.position, m.position);
}

TEST_F(AttachedMatrix, AssignWritesThroughAndCopyOnlyDoesNot)
{
    CMatrix m;
    m.SetIdentity();
    m.AttachRwMatrixAndWrite(kit::MatrixCreate(), true);
    CMatrix other;
    other.SetTranslate(4, 5, 6);

    // Changes the rows of m alone; the kit matrix keeps position 0 until the assignment below
    // pushes the new rows through.
    m.CopyOnlyMatrix(other);
    EXPECT_FLOAT_EQ(m.attached->pos.x, 0.0f);
    m = other;
    EXPECT_FLOAT_EQ(m.attached->pos.x, 4.0f);

    // A copy is never attached, so writing it through does nothing.
    CMatrix copy(m);
    EXPECT_EQ(copy.attached, nullptr);
    copy.UpdateRwMatrix();
}

TEST_F(AttachedMatrix, DetachDestroysOwnedKitMatrixOnce)
{
    const int before = kit::MatrixLiveCount();
    {
        CMatrix m;
        m.AttachRwMatrix(kit::MatrixCreate(), true);
        EXPECT_EQ(kit::MatrixLiveCount(), before + 1);
        m.Detach();
        EXPECT_EQ(kit::MatrixLiveCount(), before);
        // The ownership flag outlives Detach, so the destructor at the end of this block meets a
        // set flag with a null pointer and must not lower the count again.
        EXPECT_TRUE(m.ownsAttached);
        EXPECT_EQ(m.attached, nullptr);
    }
    EXPECT_EQ(kit::MatrixLiveCount(), before);

    // A matrix that does not own its kit matrix leaves it alive.
    kit::Matrix* shared = kit::MatrixCreate();
    {
        CMatrix m(shared, false);
    }
    EXPECT_EQ(kit::MatrixLiveCount(), before + 1);
    // Nobody else owns this one, and TearDown expects the count to be back where it began.
    kit::MatrixDestroy(shared);
}

TEST(CompressedMatrix, IdentityRoundTripsExactly)
{
    CMatrix identity;
    identity.SetTranslate(10.0f, -20.0f, 30.5f);
    CCompressedMatrix packed;
    packed.Compress(identity);
    // Rotation components are stored as signed bytes scaled by 127, so 1.0 becomes 127 and unpacks
    // to exactly 1.
    EXPECT_EQ(packed.right[0], 127);
    EXPECT_EQ(packed.forward[1], 127);

    uint8_t bytes[CCompressedMatrix::kSize];
    CBoundedWriter writer(bytes, sizeof(bytes));
    packed.Write(writer);
    ASSERT_FALSE(writer.Failed());
    // The buffer is exactly one record long; a full write followed by a read with nothing left
    // shows that both sides agree on the size.
    EXPECT_EQ(writer.Position(), sizeof(bytes));
    CCompressedMatrix reread;
    CBoundedReader reader(bytes, sizeof(bytes));
    reread.Read(reader);
    EXPECT_EQ(reader.Remaining(), 0u);

    CMatrix out;
    reread.Decompress(out);
    EXPECT_EQ(out.right, CVector(1, 0, 0));
    EXPECT_EQ(out.forward, CVector(0, 1, 0));
    EXPECT_EQ(out.up, CVector(0, 0, 1));
    EXPECT_EQ(out.position, CVector(10.0f, -20.0f, 30.5f));
}

TEST(CompressedMatrix, PackingTruncatesTowardZero)
{
    CMatrix m;
    m.SetIdentity();
    m.forward = CVector(0, 0.999f, 0);
    m.right = CVector(-1.0f, 0, 0);
    CCompressedMatrix packed;
    packed.Compress(m);
    // 0.999 * 127 is 126.87, which truncates to 126 where rounding would give 127.
    EXPECT_EQ(packed.forward[1], 126);
    EXPECT_EQ(packed.right[0], -127);

    CMatrix turned;
    turned.SetRotateZ(0.7f);
    packed.Compress(turned);
    CMatrix out;
    packed.Decompress(out);
    // Truncation loses less than 1/127, about 0.008, per stored component, so 0.02 leaves some
    // room.
    ExpectNear(out.right, turned.right, 0.02f);
    ExpectNear(out.up, CVector(0, 0, 1), 0.02f);
}

TEST(Quaternion, SlerpEndsAndShorterArc)
{
    const CQuaternion q1(0, 0, 0, 1);
    const CQuaternion q2(0, 0, std::sin(0.5f), std::cos(0.5f));
    CQuaternion out;
    // An angle of 0 yields the second quaternion whatever the fraction is, here 0.7, and the
    // inverse sine of 0 passed with it does no harm.
    out.Slerp(q1, q2, 0.0f, 0.0f, 0.7f);
    EXPECT_EQ(out, q2);

    const float theta = 0.5f;
    // The caller supplies the angle between the two quaternions and the reciprocal of its sine.
    // Fraction 0 gives the first quaternion and fraction 1 the second.
    out.Slerp(q1, q2, theta, 1.0f / std::sin(theta), 0.0f);
    EXPECT_NEAR(out.w, 1.0f, 1e-6f);
    EXPECT_NEAR(out.z, 0.0f, 1e-6f);
    out.Slerp(q1, q2, theta, 1.0f / std::sin(theta), 1.0f);
    EXPECT_NEAR(out.z, q2.z, 1e-6f);

    // Beyond a right angle the second quaternion is taken negated.
    const CQuaternion far(0, 0, 1, 0);
    const CQuaternion near(0, 0, -std::sin(0.2f), std::cos(0.2f));
    // The dot product is -sin(0.2), about -0.199, so the angle is about 1.77, just past a right
    // angle. A quaternion and its negation describe the same rotation, so ending on the negated
    // one takes the shorter way round.
    const float wide = std::acos(far.z * near.z + far.w * near.w);
    ASSERT_GT(wide, 1.5707964f);
    out.Slerp(far, near, wide, 1.0f / std::sin(wide), 1.0f);
    EXPECT_NEAR(out.z, -near.z, 1e-5f);
    EXPECT_NEAR(out.w, -near.w, 1e-5f);
}

TEST(Quaternion, GetMatrixWritesRotationOnly)
{
    CMatrix m;
    m.SetTranslate(7, 8, 9);
    // A quaternion holds half the angle, so a quarter of pi here makes a quarter turn.
    const float half = kPi / 4;
    CQuaternion(0, 0, std::sin(half), std::cos(half)).GetMatrix(m);
    ExpectNear(m.right, CVector(0, 1, 0));
    ExpectNear(m.forward, CVector(-1, 0, 0));
    EXPECT_EQ(m.position, CVector(7, 8, 9));
}

TEST(Rect, EmptyRectangleBecomesThePointAdded)
{
    CRect r;
    // The empty rectangle is inside out, with its low sides far above its high sides, so the first
    // point replaces all four. Y grows from top to bottom: adding (-1, 10) moves left and bottom
    // and leaves right and top.
    EXPECT_EQ(r.left, 1000000.0f);
    EXPECT_EQ(r.bottom, -1000000.0f);
    r.AddPoint(3, 4);
    EXPECT_EQ(r, CRect(3, 4, 3, 4));
    r.AddPoint(-1, 10);
    EXPECT_EQ(r.left, -1.0f);
    EXPECT_EQ(r.right, 3.0f);
    EXPECT_EQ(r.top, 4.0f);
    EXPECT_EQ(r.bottom, 10.0f);
}
