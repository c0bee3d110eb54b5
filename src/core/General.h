// Angle functions and small maths routines.
//
// Headings follow the matrix convention: a rotation about z by heading h turns the local forward
// axis (0, 1, 0) into (-sin h, cos h, 0).
#pragma once

class CRect;
class CVector2D;

// The heading at which something standing at (x2, y2) faces (x1, y1), in [-pi, pi].
float AngleBetweenPointsRad(float x1, float y1, float x2, float y2);
float AngleBetweenPointsDeg(float x1, float y1, float x2, float y2);
// The same angle in [-180, 180).
float LimitAngleDegrees(float angle);
// Clamped to [-25, 25], then wrapped into [-pi, pi).
float WrapAngleRadians(float angle);
// The angle of (x, y) from +x, counter-clockwise, in (0, 2pi]; 0 for (0, 0). (1, 0) gives 2pi.
float ArcTangentXY(float x, float y);
// Octant 0..7 of the direction: 0 along +y, then clockwise seen from above (2 is +x, 4 is -y).
int CompassIndex(float x, float y);
// A random point inside the rectangle; the x random number is drawn before the y one.
void RandomPointInRect(const CRect& rect, CVector2D& point);

// Empty hooks called around cutscene loading and around file and disc access.
void NoOpHookOneArg(bool flag);
void NoOpHookTwoArgs(bool flag1, bool flag2);
