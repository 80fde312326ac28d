// model_preview: renders the generated models into PNG files for a quick look, without a GPU.
//   model_preview [--small] PREFIX
// PREFIX-elephant.png: frame 1 from the side, front and top, and frames 13, 25, 37 from the side.
// PREFIX-scene.png: the house and the elephant at its start pose, seen from the start camera.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "elephant_model.h"
#include "house_cloud.h"
#include "image/png_write.h"

namespace {

// A picture with a depth buffer, rows from the top. It starts dark grey (24) at depth 1e30, so the
// first point drawn at a pixel normally replaces the background.
struct Image {
    int width, height;
    std::vector<unsigned char> rgb;
    std::vector<float> depth;
    Image(int w, int h) : width(w), height(h), rgb(3 * w * h, 24), depth(w * h, 1e30f) {}
    // Keeps the nearest colour per pixel, whatever the drawing order; at equal depth the earlier
    // one stays. Pixels outside the picture are dropped, so callers may draw across its edges.
    void Put(int x, int y, float z, const glm::vec3& c) {
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        int i = y * width + x;
        if (z >= depth[i]) return;
        depth[i] = z;
        for (int k = 0; k < 3; ++k)
            rgb[3 * i + k] = static_cast<unsigned char>(std::clamp(c[k], 0.0f, 1.0f) * 255.0f);
    }
};

// Screen-space triangle (x right, y down, z smaller is nearer) with one flat colour.
void FillTriangle(Image& image, glm::vec3 a, glm::vec3 b, glm::vec3 c, const glm::vec3& color) {
    // The bounding box is cut to the picture; for a triangle wholly outside it the range is empty
    // and nothing is drawn.
    int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
    int x1 = std::min(image.width - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
    int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
    int y1 = std::min(image.height - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
    // Twice the signed area. Dividing by it makes the weights positive inside for either winding.
    // With a (0,0), b (4,0), c (0,4) it is 16, and pixel (1,1), sampled at its centre (1.5,1.5),
    // gets w0 0.25, w1 0.375 and w2 0.375.
    float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    if (area == 0.0f) return;
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            float px = x + 0.5f, py = y + 0.5f;
            float w0 = ((b.x - px) * (c.y - py) - (b.y - py) * (c.x - px)) / area;
            float w1 = ((c.x - px) * (a.y - py) - (c.y - py) * (a.x - px)) / area;
            float w2 = 1.0f - w0 - w1;
            if (w0 < 0 || w1 < 0 || w2 < 0) continue;
            image.Put(x, y, w0 * a.z + w1 * b.z + w2 * c.z, color);
        }
    }
}

glm::vec3 At(const std::vector<float>& v, int i) {
    return {v[3 * i], v[3 * i + 1], v[3 * i + 2]};
}

// Draws an elephant frame with flat shading; `project` maps a model point to the screen.
template <typename Project>
void DrawElephant(Image& image, const ElephantModel& model, int frame, Project project,
                  const glm::vec3& light_dir) {
    const std::vector<float>& pos = model.frames[frame].positions;
    for (size_t f = 0; f + 2 < model.faces.size(); f += 3) {
        glm::vec3 a = At(pos, model.faces[f]), b = At(pos, model.faces[f + 1]),
                  c = At(pos, model.faces[f + 2]);
        // The normal follows the winding of the face and is taken before projection, so light_dir
        // must be in model space. Faces turned away from the light keep a quarter of the colour.
        glm::vec3 n = glm::normalize(glm::cross(b - a, c - a));
        float shade = 0.25f + 0.75f * std::max(0.0f, glm::dot(n, light_dir));
        FillTriangle(image, project(a), project(b), project(c),
                     glm::vec3(0.62f, 0.6f, 0.58f) * shade);
    }
}

void RenderElephantSheet(const ElephantModel& model, const std::string& path) {
    const int cell_w = 420, cell_h = 300;
    Image image(3 * cell_w, 2 * cell_h);
    glm::vec3 light = glm::normalize(glm::vec3(0.5f, 0.7f, 0.6f));
    struct View {
        int frame, cell;
        glm::vec3 right, up, toward;
    };
    // Frames count from 0 here, so 12 is the file's frame 13. The axes are in model space, and a
    // point further along toward counts as nearer.
    const View views[6] = {
        {0, 0, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}},   // side: trunk to the right
        {0, 1, {-1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  // front
        {0, 2, {0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},  // top
        {12, 3, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}},  // side, later frames of the gallop
        {24, 4, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}}, {36, 5, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}},
    };
    for (const View& v : views) {
        // Cells run left to right, then down: cell 4 is column 1, row 1, with its centre at (630,
        // 450). Nothing clips to a cell, so the scale must keep the model inside 420 by 300
        // pixels, about 4 by 2.86 units.
        float ox = (v.cell % 3) * cell_w + cell_w * 0.5f,
              oy = (v.cell / 3) * cell_h + cell_h * 0.5f;
        float scale = 105.0f;
        auto project = [&](const glm::vec3& p) {
            return glm::vec3(ox + scale * glm::dot(p, v.right), oy - scale * glm::dot(p, v.up),
                             -glm::dot(p, v.toward));
        };
        DrawElephant(image, model, v.frame, project, light);
    }
    WritePng(path, image.width, image.height, image.rgb);
}

void RenderScene(const ElephantModel& model, const std::vector<HousePoint>& house,
                 const std::string& path) {
    const int size = 768;
    Image image(size, size);
    const glm::vec3 eye(-148.96f, -13.975f, 140.0f);  // the start camera, looking along -z
    // Perspective with a 90 degree field of view: an offset equal to the distance d lands on the
    // picture's edge. At d = 10, a point 5 to the right falls at x = 576.
    auto project = [&](const glm::vec3& p) {
        float d = eye.z - p.z;
        return glm::vec3(size * 0.5f * (1.0f + (p.x - eye.x) / d),
                         size * 0.5f * (1.0f - (p.y - eye.y) / d), d);
    };
    for (const HousePoint& hp : house) {
        glm::vec3 p(hp.position[0], hp.position[2], hp.position[1]);  // file z-up to y-up
        float d = eye.z - p.z;
        // Skips points behind the eye or so close that the division by d would blow them up.
        if (d < 1.0f) continue;
        glm::vec3 s = project(p);
        // Each point becomes a square that shrinks with distance, to close the gaps between
        // samples: at d = 10 the radius is 7, so 15 pixels a side, and beyond d = 76.8 it is a
        // single pixel.
        int r = std::max(0, static_cast<int>(0.2f / d * size * 0.5f));
        glm::vec3 c(hp.color[0] / 255.0f, hp.color[1] / 255.0f, hp.color[2] / 255.0f);
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx)
                image.Put(static_cast<int>(s.x) + dx, static_cast<int>(s.y) + dy, d, c);
    }
    // Start pose: model +z to world +x, model +x to world -z, scale 2.
    auto to_world = [](const glm::vec3& m) {
        // A turn with an even scale and no mirroring, so the winding and the normals' outward
        // sense survive. Model (1, 0, 0.5) goes to (-147, -18.05, 127).
        return glm::vec3(-148.0f + 2.0f * m.z, -18.05f + 2.0f * m.y, 129.0f - 2.0f * m.x);
    };
    glm::vec3 light = glm::normalize(glm::vec3(0.3f, 0.8f, 0.5f));
    const std::vector<float>& pos = model.frames[0].positions;
    // Shares the depth buffer with the house points, both storing the distance along -z, so each
    // can hide the other.
    for (size_t f = 0; f + 2 < model.faces.size(); f += 3) {
        glm::vec3 a = to_world(At(pos, model.faces[f])), b = to_world(At(pos, model.faces[f + 1])),
                  c = to_world(At(pos, model.faces[f + 2]));
        glm::vec3 n = glm::normalize(glm::cross(b - a, c - a));
        float shade = 0.25f + 0.75f * std::max(0.0f, glm::dot(n, light));
        FillTriangle(image, project(a), project(b), project(c),
                     glm::vec3(0.6f, 0.58f, 0.56f) * shade);
    }
    WritePng(path, image.width, image.height, image.rgb);
}

}  // namespace

int main(int argc, char** argv) {
    ModelDetail detail = ModelDetail::kFull;
    std::string prefix;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--small") == 0)
            detail = ModelDetail::kSmall;
        else
            prefix = argv[i];
    }
    if (prefix.empty()) {
        std::printf("usage: model_preview [--small] PREFIX\n");
        return 2;
    }
    // One model serves both pictures; the house takes the same detail at its default density.
    ElephantModel model = MakeElephant(detail);
    RenderElephantSheet(model, prefix + "-elephant.png");
    RenderScene(model, MakeHouse(detail), prefix + "-scene.png");
    return 0;
}
