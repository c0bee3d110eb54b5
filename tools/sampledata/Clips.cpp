// The ped clips ("ANIM/PED.IFP"): one pack "ped" holding every clip the 25 clip groups name (a
// name that differs only in case is one clip), each made here from key poses of the ped models'
// skeleton (the bones of Actors.cpp): walks, runs and sprints that carry the ped forward (back or
// sideways for the strafing sets) on the root, starts and stops, idles, turning, falls and
// knock-downs and getting up, sitting in, getting into and out of cars by either door, punches,
// kicks and bat swings, aiming and firing, reloads and throws, hits, ducking, and a few gestures.
// Clips the groups play on top of others (partial clips) move only the bones they need.
#include <cmath>
#include <string>
#include <strings.h>
#include <vector>

#include "anim/ClipGroupTable.h"
#include "sampledata/SampleData.h"
#include "support/ClipFileWriter.h"

namespace sample {

namespace {

// The ped skeleton's bones below the model's own frame, in the order the models list them.
enum Bone
{
    kMid,  // the hips and the root of the skeleton
    kTorso,
    kHead,
    kUpperArmL,
    kUpperArmR,
    kHandL,
    kHandR,
    kUpperLegL,
    kUpperLegR,
    kLowerLegL,
    kLowerLegR,
    kFootL,
    kFootR,
    kBoneCount
};

constexpr const char* kBoneNames[kBoneCount] = {"Smid",       "Storso",     "Shead",      "Supperarml", "Supperarmr",
                                                "SLhand",     "SRhand",     "Supperlegl", "Supperlegr", "Slowerlegl",
                                                "Slowerlegr", "Sfootl",     "Sfootr"};

constexpr double kPi = 3.14159265358979323846;

// One key pose: every bone's turn about x, y and z in degrees (applied in that order), and the
// root's place against its rest. A ped faces +y with z up, so a positive turn about x swings a
// hanging limb forward and tips the torso back.
struct Pose
{
    float turn[kBoneCount][3] = {};
    float root[3] = {};

    Pose& Turn(Bone bone, float x, float y = 0.0f, float z = 0.0f)
    {
        turn[bone][0] = x;
        turn[bone][1] = y;
        turn[bone][2] = z;
        return *this;
    }
    Pose& Root(float x, float y, float z)
    {
        root[0] = x;
        root[1] = y;
        root[2] = z;
        return *this;
    }
};

struct KeyPose
{
    float time;
    Pose pose;
};

using Motion = std::vector<KeyPose>;

// ---- poses --------------------------------------------------------------------------------------

Pose Standing()
{
    return Pose();
}

// On a seat: thighs forward, shins down, hands forward on a wheel.
Pose Seated()
{
    Pose p;
    p.Turn(kUpperLegL, 90.0f).Turn(kUpperLegR, 90.0f).Turn(kLowerLegL, -90.0f).Turn(kLowerLegR, -90.0f);
    p.Turn(kUpperArmL, 45.0f).Turn(kUpperArmR, 45.0f);
    return p;
}

// Lying on the ground: the body tipped over about the hips, which come down near the ground.
// `x` and `y` tip it on its back (positive x), its front (negative x) or its sides.
Pose Lying(float x, float y)
{
    Pose p;
    p.Turn(kMid, x, y).Root(0.0f, 0.0f, -0.9f);
    p.Turn(kUpperArmL, 20.0f, 0.0f, 0.0f).Turn(kUpperArmR, 20.0f);
    return p;
}

Pose Crouched()
{
    Pose p;
    p.Root(0.0f, 0.0f, -0.45f).Turn(kTorso, -25.0f);
    p.Turn(kUpperLegL, 95.0f).Turn(kUpperLegR, 95.0f).Turn(kLowerLegL, -120.0f).Turn(kLowerLegR, -120.0f);
    p.Turn(kFootL, 25.0f).Turn(kFootR, 25.0f);
    return p;
}

// Arms held forward at shoulder height: both, or the right or left alone.
Pose Aiming(bool left, bool right)
{
    Pose p;
    if (left)
        p.Turn(kUpperArmL, 90.0f, 0.0f, right ? -20.0f : 0.0f);
    if (right)
        p.Turn(kUpperArmR, 90.0f, 0.0f, left ? 20.0f : 0.0f);
    return p;
}

// ---- motions ------------------------------------------------------------------------------------

Motion Hold(const Pose& pose, float length)
{
    return {{0.0f, pose}, {length, pose}};
}

Motion Between(const Pose& from, const Pose& to, float length)
{
    return {{0.0f, from}, {length, to}};
}

// From `from` to `to` and back.
Motion There(const Pose& from, const Pose& to, float length)
{
    return {{0.0f, from}, {length * 0.5f, to}, {length, from}};
}

// A stride: one cycle of `length` seconds carrying the root `distance` along (dx, dy); `swing` is
// the legs' swing in degrees, `lean` the torso's tilt forward. `from` and `to` (0..1) take a part
// of the cycle, `ramp` grows the swing from nothing (a start) or lets it die away (a stop, < 0).
Motion Stride(float length, float distance, float dx, float dy, float swing, float lean, float from = 0.0f,
              float to = 1.0f, float ramp = 0.0f)
{
    Motion motion;
    constexpr int kSteps = 8;
    for (int k = 0; k <= kSteps; k++) {
        const float u = float(k) / kSteps;
        const float phase = from + (to - from) * u;
        float scale = 1.0f;
        if (ramp > 0.0f)
            scale = u;
        else if (ramp < 0.0f)
            scale = 1.0f - u;
        const float s = float(std::sin(2.0 * kPi * phase));
        const float c = float(std::cos(2.0 * kPi * phase));
        const float a = swing * scale;
        Pose p;
        p.Turn(kTorso, -lean * (ramp < 0.0f ? 1.0f - u : ramp > 0.0f ? u : 1.0f));
        p.Turn(kUpperLegL, a * s).Turn(kUpperLegR, -a * s);
        // The knee bends as its leg comes through under the body.
        p.Turn(kLowerLegL, -a * 0.9f * (0.5f + 0.5f * c)).Turn(kLowerLegR, -a * 0.9f * (0.5f - 0.5f * c));
        p.Turn(kUpperArmL, -0.6f * a * s).Turn(kUpperArmR, 0.6f * a * s);
        const float travelled = distance * (phase - from);
        const float bob = -0.02f * swing / 25.0f * (0.5f - 0.5f * float(std::cos(4.0 * kPi * phase))) * scale;
        p.Root(dx * travelled, dy * travelled, bob);
        motion.push_back({length * u, p});
    }
    return motion;
}

// A blow of the right arm (or the left), or a kick of the right leg.
Motion Swing(Bone bone, float x, float z, float length)
{
    Pose ready;
    ready.Turn(kUpperArmL, 50.0f).Turn(kUpperArmR, 50.0f);
    Pose hit = ready;
    hit.Turn(bone, x, 0.0f, z);
    return There(ready, hit, length);
}

// Knocked off the feet and left lying, by a blow from the front (on the back), from behind (on
// the front) or from a side.
Motion KnockDown(float x, float y, float length)
{
    Pose half = Lying(x * 0.5f, y * 0.5f);
    half.Root(0.0f, 0.0f, -0.3f);
    half.Turn(kUpperArmL, 60.0f, 0.0f, 20.0f).Turn(kUpperArmR, 60.0f, 0.0f, -20.0f);
    return {{0.0f, Standing()}, {length * 0.5f, half}, {length, Lying(x, y)}};
}

Motion GetUp(float x, float length)
{
    Motion motion = KnockDown(x, 0.0f, length);
    Motion up;
    for (auto k = motion.rbegin(); k != motion.rend(); ++k)
        up.push_back({length - k->time, k->pose});
    return up;
}

// Into a seat through a door on the left (side -1) or the right (+1): a step across, down into the
// seat; or out again.
Motion IntoSeat(float side, bool in, float length)
{
    Pose across = Crouched();
    across.Root(-side * 0.4f, 0.0f, -0.3f);
    Pose seat = Seated();
    seat.Root(-side * 0.8f, 0.0f, -0.35f);
    Motion motion = {{0.0f, Standing()}, {length * 0.5f, across}, {length, seat}};
    if (in)
        return motion;
    return {{0.0f, seat}, {length * 0.5f, across}, {length, Standing()}};
}

// A hand reaching out to a door's handle on one side and back.
Motion Reach(float side, float length)
{
    Pose reach;
    reach.Turn(side < 0.0f ? kUpperArmL : kUpperArmR, 70.0f, 0.0f, -side * 30.0f).Turn(kTorso, 0.0f, 0.0f, -side * 15.0f);
    return There(Standing(), reach, length);
}

// Arms held forward with a kick of recoil.
Motion Fire(bool left, bool right, float length)
{
    const Pose aim = Aiming(left, right);
    Pose kick = aim;
    if (left)
        kick.turn[kUpperArmL][0] += 12.0f;
    if (right)
        kick.turn[kUpperArmR][0] += 12.0f;
    return {{0.0f, aim}, {length * 0.25f, kick}, {length, aim}};
}

Motion Breathe(const Pose& base, float length)
{
    Pose in = base;
    in.turn[kTorso][0] += 3.0f;
    in.turn[kHead][0] -= 2.0f;
    return There(base, in, length);
}

// ---- the clips ----------------------------------------------------------------------------------

// Whether the name holds `part`, without regard to case.
bool Has(const std::string& name, const char* part)
{
    const size_t length = std::string(part).size();
    for (size_t at = 0; at + length <= name.size(); at++) {
        if (strncasecmp(name.c_str() + at, part, length) == 0)
            return true;
    }
    return false;
}

bool Starts(const std::string& name, const char* part)
{
    return strncasecmp(name.c_str(), part, std::string(part).size()) == 0;
}

// The side of a car door a clip's name speaks of: left -1, right +1 (a van's clips without a
// side are of its back doors, on the right).
float DoorSide(const std::string& name)
{
    if (name.find("RHS") != std::string::npos)
        return 1.0f;
    if (name.find("LHS") != std::string::npos)
        return -1.0f;
    if (name.back() == 'R')
        return 1.0f;
    if (name.back() == 'L')
        return -1.0f;
    return Starts(name, "VAN_") ? 1.0f : -1.0f;
}

// The way a set of walks or runs goes: forward, back or to a side.
void Heading(const std::string& name, float& dx, float& dy)
{
    dx = 0.0f;
    dy = 1.0f;
    if (Has(name, "back")) {
        dy = -1.0f;
    } else if (Has(name, "left")) {
        dx = -1.0f;
        dy = 0.0f;
    } else if (Has(name, "right")) {
        dx = 1.0f;
        dy = 0.0f;
    }
}

Motion Gait(const std::string& name)
{
    float dx = 0.0f, dy = 0.0f;
    Heading(name, dx, dy);
    if (Has(name, "sprint") || Has(name, "panic"))
        return Stride(0.55f, 3.9f, dx, dy, 50.0f, 15.0f);
    if (Has(name, "run"))
        return Stride(0.7f, 3.5f, dx, dy, 40.0f, 8.0f);
    const bool slow = Has(name, "old") || Has(name, "fat") || Has(name, "shuffle");
    return slow ? Stride(1.3f, 1.3f, dx, dy, 18.0f, 4.0f) : Stride(1.0f, 1.4f, dx, dy, 25.0f, 2.0f);
}

Motion MotionOf(const std::string& name)
{
    // Moving about.
    if (Starts(name, "walk_start") || Starts(name, "walkst_")) {
        float dx = 0.0f, dy = 0.0f;
        Heading(name, dx, dy);
        return Stride(1.0f, 1.4f, dx, dy, 25.0f, 2.0f, 0.0f, 0.5f, 1.0f);
    }
    if (Starts(name, "run_stop"))
        return Stride(0.6f, 1.2f, 0.0f, 1.0f, 40.0f, 8.0f, 0.0f, 0.5f, -1.0f);
    if (Starts(name, "walk") || Starts(name, "run") || Starts(name, "sprint") || Starts(name, "woman_walk") ||
        Starts(name, "woman_run"))
        return Gait(name);
    if (Starts(name, "TURN_180")) {
        Pose turned;
        turned.Turn(kMid, 0.0f, 0.0f, 180.0f);
        return {{0.0f, Standing()}, {0.4f, Pose().Turn(kMid, 0.0f, 0.0f, 90.0f)}, {0.8f, turned}};
    }
    if (Starts(name, "EV_step"))
        return Between(Standing(), Pose().Root(0.5f, 0.0f, 0.0f), 0.4f);
    if (Starts(name, "DUCK"))
        return Starts(name, "DUCK_down") ? Between(Standing(), Crouched(), 0.3f) : Hold(Crouched(), 1.0f);

    // Falling, being knocked down and getting up.
    if (Starts(name, "KD_left"))
        return KnockDown(0.0f, -90.0f, 0.8f);
    if (Starts(name, "KD_right"))
        return KnockDown(0.0f, 90.0f, 0.8f);
    if (Starts(name, "KO_skid_back") || Starts(name, "HIT_behind"))
        return KnockDown(-90.0f, 0.0f, 0.8f);
    if (Starts(name, "KO_") || Starts(name, "FALL_collapse") || Starts(name, "EV_dive") ||
        Starts(name, "car_jacked") || Starts(name, "car_Ljacked") || Starts(name, "CAR_Qjacked"))
        return KnockDown(90.0f, 0.0f, 0.8f);
    if (Starts(name, "Getup_front"))
        return GetUp(-90.0f, 1.2f);
    if (Starts(name, "Getup"))
        return GetUp(90.0f, 1.2f);
    if (Starts(name, "FALL_fall") || Starts(name, "DROWN")) {
        Pose up;
        up.Turn(kUpperArmL, 160.0f, 0.0f, -20.0f).Turn(kUpperArmR, 160.0f, 0.0f, 20.0f);
        return There(up, Pose(up).Turn(kUpperArmL, 130.0f).Turn(kUpperArmR, 130.0f), 1.0f);
    }
    if (Starts(name, "FALL_glide") || Starts(name, "JUMP_glide"))
        return Hold(Pose().Turn(kUpperArmL, 0.0f, -80.0f).Turn(kUpperArmR, 0.0f, 80.0f), 1.0f);
    if (Starts(name, "FALL_land") || Starts(name, "JUMP_land") || Starts(name, "JUMP_launch")) {
        Pose low = Crouched();
        low.Root(0.0f, 0.0f, -0.3f);
        return There(Standing(), low, 0.4f);
    }
    if (Starts(name, "FLOOR_hit"))
        return There(Pose().Turn(kTorso, 0.0f), Pose().Turn(kTorso, 20.0f).Turn(kHead, 15.0f), 0.4f);

    // Cars, vans, coaches and trains.
    if (Has(name, "sit") || Starts(name, "DRIVE") || Starts(name, "CAR_LB")) {
        Pose seat = Seated();
        if (Has(name, "_L") && !Has(name, "LO_R"))
            seat.Turn(kTorso, 0.0f, -10.0f);
        else if (Has(name, "_R"))
            seat.Turn(kTorso, 0.0f, 10.0f);
        if (Starts(name, "Driveby"))
            seat.Turn(Has(name, "_L") ? kUpperArmL : kUpperArmR, 90.0f, 0.0f, Has(name, "_L") ? 60.0f : -60.0f);
        return Hold(seat, 1.0f);
    }
    if (Has(name, "getin") || Has(name, "shuffle") || Starts(name, "COACH_in"))
        return IntoSeat(DoorSide(name), true, 1.0f);
    if (Has(name, "getout") || Has(name, "crawlout") || Starts(name, "COACH_out"))
        return IntoSeat(DoorSide(name), false, 1.0f);
    if (Starts(name, "CAR_") || Starts(name, "car_") || Starts(name, "COACH_") || Starts(name, "VAN_")) {
        if (Has(name, "align"))
            return Between(Standing(), Pose().Root(-DoorSide(name) * 0.2f, 0.0f, 0.0f), 0.3f);
        return Reach(DoorSide(name), 0.6f);
    }

    // Fighting, weapons and being hit.
    if (Has(name, "kick") || Has(name, "kck") || Has(name, "knee") || Has(name, "rndhse"))
        return Swing(kUpperLegR, 80.0f, 0.0f, 0.5f);
    if (Has(name, "Lhook"))
        return Swing(kUpperArmL, 90.0f, -40.0f, 0.4f);
    if (Has(name, "punch") || Has(name, "FIGHThead") || Has(name, "FIGHTbodyblow"))
        return Swing(kUpperArmR, 90.0f, 0.0f, 0.4f);
    if (Has(name, "bat")) {
        Pose back = Pose().Turn(kUpperArmL, 120.0f, 0.0f, -60.0f).Turn(kUpperArmR, 120.0f, 0.0f, -60.0f);
        Pose through = Pose().Turn(kUpperArmL, 70.0f, 0.0f, 60.0f).Turn(kUpperArmR, 70.0f, 0.0f, 60.0f);
        return {{0.0f, back}, {0.25f, through}, {0.6f, Aiming(true, true)}};
    }
    if (Has(name, "rload")) {
        const bool both = Has(name, "AK");
        Pose down = Aiming(both, true);
        down.Turn(kUpperArmR, 20.0f);
        return {{0.0f, Aiming(both, true)}, {0.5f, down}, {1.0f, Aiming(both, true)}};
    }
    if (Has(name, "throw")) {
        if (Starts(name, "WEAPON_start_throw"))
            return Between(Standing(), Pose().Turn(kUpperArmR, 150.0f), 0.3f);
        if (Has(name, "throwu"))
            return Between(Pose().Turn(kUpperArmR, -40.0f), Pose().Turn(kUpperArmR, 70.0f), 0.4f);
        return Between(Pose().Turn(kUpperArmR, 150.0f), Pose().Turn(kUpperArmR, 40.0f), 0.4f);
    }
    if (Has(name, "hgun") || Has(name, "SHOT_rightP") || Has(name, "ARRESTgun"))
        return Fire(false, true, 0.4f);
    if (Has(name, "SHOT_leftP"))
        return Fire(true, false, 0.4f);
    if (Has(name, "SHOT_partial") || Has(name, "WEAPON_") || Starts(name, "FPS_") || Has(name, "RBLOCK") ||
        Has(name, "bomber"))
        return Fire(true, true, 0.4f);
    if (Starts(name, "HIT_") || Has(name, "FIGHTsh_F")) {
        float x = 20.0f, z = 0.0f;
        if (Has(name, "HIT_L"))
            x = 0.0f, z = 20.0f;
        else if (Has(name, "HIT_R"))
            x = 0.0f, z = -20.0f;
        else if (Has(name, "back") || Has(name, "wall"))
            x = -20.0f;
        return There(Standing(), Pose().Turn(kTorso, x, 0.0f, z).Turn(kHead, x * 0.5f), 0.4f);
    }

    // Gestures and idles.
    if (Starts(name, "handsup"))
        return Between(Standing(), Pose().Turn(kUpperArmL, 170.0f).Turn(kUpperArmR, 170.0f), 0.5f);
    if (Starts(name, "handsCOWER"))
        return Hold(Pose().Turn(kTorso, -30.0f).Turn(kUpperArmL, 140.0f, 0.0f, -30.0f).Turn(kUpperArmR, 140.0f, 0.0f, 30.0f),
                    1.0f);
    if (Starts(name, "PHONE") || Starts(name, "XPRESS") || Starts(name, "FUCKU")) {
        const Pose raised = Pose().Turn(kUpperArmR, 150.0f, 0.0f, Starts(name, "FUCKU") ? 0.0f : 40.0f);
        if (Starts(name, "PHONE_in"))
            return Between(Standing(), raised, 0.5f);
        if (Starts(name, "PHONE_out"))
            return Between(raised, Standing(), 0.5f);
        return Breathe(raised, 1.0f);
    }
    if (Starts(name, "CPR"))
        return There(Crouched().Turn(kUpperArmL, 80.0f).Turn(kUpperArmR, 80.0f),
                     Crouched().Turn(kUpperArmL, 70.0f).Turn(kUpperArmR, 70.0f).Turn(kTorso, -35.0f), 0.6f);
    if (Starts(name, "roadcross") || Starts(name, "idle_cam"))
        return {{0.0f, Standing()}, {0.7f, Pose().Turn(kHead, 0.0f, 0.0f, 45.0f)},
                {1.4f, Pose().Turn(kHead, 0.0f, 0.0f, -45.0f)}, {2.0f, Standing()}};
    if (Starts(name, "idle_taxi"))
        return There(Standing(), Pose().Turn(kUpperArmR, 160.0f, 0.0f, 20.0f), 1.0f);
    if (Starts(name, "idle_chat"))
        return There(Pose().Turn(kUpperArmR, 40.0f), Pose().Turn(kUpperArmR, 60.0f, 0.0f, 30.0f), 1.2f);
    if (Starts(name, "idle_hbhb"))
        return Breathe(Pose().Turn(kUpperArmL, 30.0f, 0.0f, -40.0f).Turn(kUpperArmR, 30.0f, 0.0f, 40.0f), 2.0f);
    if (Starts(name, "idle_armed"))
        return Breathe(Aiming(false, true).Turn(kUpperArmR, 30.0f), 2.0f);
    if (Starts(name, "idle_rocket"))
        return Breathe(Pose().Turn(kUpperArmR, 150.0f, 0.0f, 30.0f).Turn(kUpperArmL, 60.0f), 2.0f);
    if (Starts(name, "idle_tired"))
        return Breathe(Pose().Turn(kTorso, -20.0f), 1.2f);
    if (Starts(name, "FIGHT"))
        return Breathe(Pose().Turn(kUpperArmL, 60.0f).Turn(kUpperArmR, 60.0f).Turn(kUpperLegL, 15.0f).Turn(kUpperLegR, -10.0f),
                       1.0f);
    return Breathe(Standing(), 2.0f);  // idle_stance, woman_idlestance and the rest
}

// The quaternion of a turn about x, then y, then z, in degrees: x, y, z, w.
void Rotation(const float degrees[3], float q[4])
{
    const double hx = degrees[0] * kPi / 360.0, hy = degrees[1] * kPi / 360.0, hz = degrees[2] * kPi / 360.0;
    const double cx = std::cos(hx), sx = std::sin(hx);
    const double cy = std::cos(hy), sy = std::sin(hy);
    const double cz = std::cos(hz), sz = std::sin(hz);
    // qz * qy * qx
    q[0] = float(cz * cy * sx - sz * sy * cx);
    q[1] = float(cz * sy * cx + sz * cy * sx);
    q[2] = float(sz * cy * cx - cz * sy * sx);
    q[3] = float(cz * cy * cx + sz * sy * sx);
}

test::ClipFixture ClipOf(const std::string& name, uint32_t flags)
{
    const Motion motion = MotionOf(name);
    const bool partial = (flags & 0x10) != 0;
    test::ClipFixture clip{name, {}, {}};
    for (int b = 0; b < kBoneCount; b++) {
        bool moves = false;
        for (const KeyPose& key : motion) {
            for (float angle : key.pose.turn[b])
                moves = moves || angle != 0.0f;
            if (b == kMid)
                for (float at : key.pose.root)
                    moves = moves || at != 0.0f;
        }
        // A clip played on top of others leaves the bones it does not move to them.
        if (partial && !moves)
            continue;
        test::ClipTrackFixture track;
        track.bone = kBoneNames[b];
        track.keyTag = b == kMid ? "KRT0" : "KR00";
        for (const KeyPose& key : motion) {
            test::ClipKeyFixture out;
            float q[4];
            Rotation(key.pose.turn[b], q);
            // The file holds each rotation the other way round.
            out.rotation[0] = -q[0];
            out.rotation[1] = -q[1];
            out.rotation[2] = -q[2];
            out.rotation[3] = q[3];
            if (b == kMid)
                for (int i = 0; i < 3; i++)
                    out.translation[i] = key.pose.root[i];
            out.time = key.time;
            track.keys.push_back(out);
        }
        clip.tracks.push_back(track);
    }
    return clip;
}

void WriteClips(SampleFolder& folder)
{
    test::ClipPackFixture pack{"ped", {}, {}};
    std::vector<std::string> names;
    for (const CClipGroupRow& row : kClipGroupTable) {
        for (int32_t j = 0; j < row.clipCount; j++) {
            const CClipGroupEntry& entry = row.clips[j];
            bool known = false;
            for (const std::string& name : names)
                known = known || strcasecmp(name.c_str(), entry.clipName) == 0;
            if (known)
                continue;
            names.push_back(entry.clipName);
            pack.clips.push_back(ClipOf(entry.clipName, entry.flags));
        }
    }
    const std::vector<uint8_t> bytes = test::WriteClipPackFile(pack);
    folder.Write("ANIM/PED.IFP", std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

const SampleFamily gClips("clips", 100, WriteClips);

}  // namespace

}  // namespace sample
