// The start view's eye on clouds the import places: it keeps the first choice in an open hall,
// steps out of a cloud it would stand in, sees the elephant past what stands in front of it, and
// finds the same place whatever the order of the points.
#include "model/start_eye.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "model/model_geometry.h"

namespace {

// The elephant's world box at the start pose, about as the default elephant stands.
constexpr float kElephMin[3] = {-150.4f, -19.95f, 127.6f};
constexpr float kElephMax[3] = {-145.6f, -16.75f, 130.4f};
constexpr float kLength = 4.8f;

void AddPoint(std::vector<float>* points, float x, float y, float z) {
    points->insert(points->end(), {x, y, z});
}

// A hall like the default house's: a floor and four walls, x -170 .. -126, height -19.95 .. -8,
// depth 104 .. 152, sampled every `step`.
std::vector<float> Hall(float step) {
    std::vector<float> points;
    for (float x = -170.0f; x <= -126.0f; x += step)
        for (float z = 104.0f; z <= 152.0f; z += step) AddPoint(&points, x, -19.95f, z);
    for (float y = -19.95f; y <= -8.0f; y += step) {
        for (float x = -170.0f; x <= -126.0f; x += step) {
            AddPoint(&points, x, y, 104.0f);
            AddPoint(&points, x, y, 152.0f);
        }
        for (float z = 104.0f; z <= 152.0f; z += step) {
            AddPoint(&points, -170.0f, y, z);
            AddPoint(&points, -126.0f, y, z);
        }
    }
    return points;
}

// A block of points filling the box, seeded.
void AddBlock(std::vector<float>* points, const float lo[3], const float hi[3], int count,
              unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int i = 0; i < count; ++i)
        AddPoint(points, lo[0] + unit(random) * (hi[0] - lo[0]),
                 lo[1] + unit(random) * (hi[1] - lo[1]), lo[2] + unit(random) * (hi[2] - lo[2]));
}

struct Eye {
    float eye[3];
    float first[3];
};

Eye ChooseEye(const std::vector<float>& points) {
    float lo[3], hi[3], centre[3];
    HouseBounds(points, lo, hi, centre);
    Eye e;
    FramedStartEye(lo, hi, centre, e.first);
    StartEye(points, lo, hi, centre, kElephMin, kElephMax, e.eye);
    return e;
}

// Points in the 90-degree view closer than an elephant length, counted one by one.
int NearPoints(const std::vector<float>& points, const float eye[3]) {
    int near = 0;
    for (size_t i = 0; i < points.size(); i += 3) {
        const float ahead = eye[2] - points[i + 2];
        near += ahead >= 1.0f && ahead < kLength && std::fabs(points[i] - eye[0]) <= ahead &&
                std::fabs(points[i + 1] - eye[1]) <= ahead;
    }
    return near;
}

// Whether a point lies within `width` of the line of sight from the eye to the elephant's centre.
bool SightBlocked(const std::vector<float>& points, const float eye[3], float width) {
    float target[3], d[3], length2 = 0;
    for (int a = 0; a < 3; ++a) {
        target[a] = 0.5f * (kElephMin[a] + kElephMax[a]);
        d[a] = target[a] - eye[a];
        length2 += d[a] * d[a];
    }
    for (size_t i = 0; i < points.size(); i += 3) {
        float t = 0;
        for (int a = 0; a < 3; ++a) t += (points[i + a] - eye[a]) * d[a];
        t /= length2;
        if (t <= 0.0f || t >= 0.9f) continue;  // behind the eye, or at the elephant itself
        float gap2 = 0;
        for (int a = 0; a < 3; ++a) {
            const float g = points[i + a] - (eye[a] + t * d[a]);
            gap2 += g * g;
        }
        if (gap2 < width * width) return true;
    }
    return false;
}

TEST(StartEye, AnOpenHallKeepsTheFirstChoice) {
    const std::vector<float> hall = Hall(0.25f);
    const Eye e = ChooseEye(hall);
    for (int a = 0; a < 3; ++a) EXPECT_EQ(e.eye[a], e.first[a]) << "axis " << a;
    EXPECT_TRUE(BoxInStartView(e.eye, kElephMin, kElephMax));
}

// Each cloud puts points where the first eye stands; the eye must end where nothing stands
// close in front of it and the elephant is in view, and its centre in sight past what stands
// in front of it.
TEST(StartEye, StepsOutOfPointsAroundTheFirstEye) {
    struct Case {
        const char* name;
        float lo[3], hi[3];
    };
    const Case cases[] = {
        // A shrub around the first eye, as wide as the hall: only going up clears it.
        {"shrub", {-170.0f, -19.95f, 134.0f}, {-126.0f, -14.0f, 146.0f}},
        // A column between the first eye and the elephant, up to the ceiling.
        {"column", {-151.0f, -19.95f, 133.0f}, {-147.0f, -8.0f, 141.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> points = Hall(0.5f);
        AddBlock(&points, c.lo, c.hi, 60000, 7u);
        const Eye e = ChooseEye(points);
        EXPECT_GT(NearPoints(points, e.first), 100) << "the case does not crowd the first eye";
        EXPECT_LE(NearPoints(points, e.eye), static_cast<int>(0.0005 * points.size() / 3));
        EXPECT_TRUE(BoxInStartView(e.eye, kElephMin, kElephMax));
        EXPECT_FALSE(SightBlocked(points, e.eye, 0.05f))
            << "eye " << e.eye[0] << " " << e.eye[1] << " " << e.eye[2];
    }
}

// A big cloud is looked at in part; which part must not depend on the order of its points.
TEST(StartEye, TheOrderOfThePointsDoesNotMatter) {
    std::vector<float> points = Hall(0.25f);
    const float lo[3] = {-170.0f, -19.95f, 134.0f}, hi[3] = {-126.0f, -14.0f, 146.0f};
    AddBlock(&points, lo, hi, 400000, 11u);
    ASSERT_GT(points.size() / 3, 250000u) << "the cloud must be big enough to be looked at in part";
    const Eye ordered = ChooseEye(points);
    std::vector<size_t> order(points.size() / 3);
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(3u));
    std::vector<float> shuffled;
    shuffled.reserve(points.size());
    for (size_t i : order) shuffled.insert(shuffled.end(), &points[3 * i], &points[3 * i] + 3);
    const Eye reordered = ChooseEye(shuffled);
    for (int a = 0; a < 3; ++a) EXPECT_EQ(ordered.eye[a], reordered.eye[a]) << "axis " << a;
    EXPECT_NE(ordered.eye[1], ordered.first[1]) << "the shrub should have moved the eye up";
}

}  // namespace
