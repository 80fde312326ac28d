#include "app/status_line.h"

#include <GL/glew.h>
// glew.h must come before any other GL header.
#include <GL/freeglut.h>

#include <cmath>
#include <cstdio>

#include "app/exact_worker.h"
#include "app/solid_move.h"
#include "cd/dispatch.h"
#if LAYERCD_EXACT
#include "reference/start_pose.h"
#endif
#include "render/render_state.h"
#include "render/text.h"

bool StatusLineOn = true;

#ifdef __EMSCRIPTEN__
// The exact reference needs CGAL's exact numbers, and GMP is not in this Emscripten: the page
// says where the exact answer would stand that it has none (cdtruth gives it natively).
static const char* const ExactAbsentNote = " | exact: not in the web page";
#else
static const char* const ExactAbsentNote = "";
#endif

double GpuTotalMs(const CollisionGpuTimes& gpu) {
    double total = -1.0;
    for (double part : {gpu.capture, gpu.checks, gpu.full}) {
        if (part >= 0.0) total = (total < 0.0 ? 0.0 : total) + part;
    }
    return total;
}

bool StatusDisagrees(const StatusFigures& f) {
    if (!f.gpuTested || f.gpuError || !f.exactOn || !f.exactReady || !f.exactValid) return false;
    return f.gpuCollide != f.exactCollide && std::fabs(f.clearance) >= StatusDisagreementClearance;
}

static std::string Format(const char* format, double a, double b = 0.0) {
    char text[96];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

static const char* AnswerWord(bool collide) {
    return collide ? "contact" : "free";
}

std::string StatusText(const StatusFigures& f) {
    std::string line;
    if (StatusDisagrees(f)) line = std::string(StatusDisagreementMarker) + " ";
    line += "frame " + std::to_string(f.frame);
    if (f.solidOn) line += std::string(" | solid") + (*f.solid != '\0' ? ": " : "") + f.solid;
    line += " | GPU: ";
    if (f.gpuTested && f.gpuError) {
        line += "ERROR (a pass did not run: no answer)";
        line += Format(" %.2f ms", f.gpuMs);
    } else if (f.gpuTested) {
        line += AnswerWord(f.gpuCollide);
        if (f.gpuCollide && f.gpuDepthMeasured) {
            line += f.gpuDepth > 0.0f ? Format(", depth %.3f", f.gpuDepth)
                                      : Format(", clearance %.3f", -f.gpuDepth);
        }
        line += std::string(" (") + f.stage + ", ";
        if (f.elephPeels + f.hhPeels == 0) {
            line += "no peels)";
        } else {
            line += std::to_string(f.elephPeels) + "+" + std::to_string(f.hhPeels) + " peels)";
        }
        line += Format(" %.2f ms", f.gpuMs);
        if (f.gpuTimeMs >= 0.0) line += Format(" (GPU %.2f)", f.gpuTimeMs);
    } else {
        line += "not tested";
    }
    if (!f.exactOn) return line + ExactAbsentNote;
    line += " | exact: ";
    if (!f.exactReady) return line + "...";
    if (!f.exactValid) return line + "no answer";
    line += AnswerWord(f.exactCollide);
    line += f.exactFar ? Format(", clearance > %.1f", f.clearance)
                       : Format(", clearance %.3f", f.clearance);
    if (f.exactCollide) line += Format(", depth %.3f", f.exactDepth);
    return line + Format(" (%.2f ms)", f.exactMs);
}

void DrawStatusLine(const StatusFigures& figures) {
    const std::string text = StatusText(figures);
    const int x = 8;
    const int baseline = WindowHeight - 20;
    // A dark shadow one pixel down and right keeps the line readable over any part of the
    // scene; the text is drawn over it.
    static const float shadow[3] = {0.0f, 0.0f, 0.0f};
    static const float warning[3] = {1.0f, 0.55f, 0.0f};
    static const float plain[3] = {1.0f, 1.0f, 1.0f};
    const bool warn = StatusDisagrees(figures) || (figures.gpuTested && figures.gpuError);
    DrawWindowText(text, x + 1, baseline - 1, shadow);
    DrawWindowText(text, x, baseline, warn ? warning : plain);
}

// The line's figures between frames: written by the key handlers (through NoteCollisionTest
// and NotePoseReset) and by the poll that takes exact answers, all on the GLUT thread.
static StatusFigures Figures;
static uint64_t PoseId = 0;

StatusFigures CurrentStatus() {
    StatusFigures f = Figures;
    f.frame = ElephFrame;
    f.exactOn = ExactAnswerOn;
    f.solidOn = SolidOn;
    f.solid = SolidOutcomeWord(LastSolidOutcome());
    return f;
}

uint64_t CurrentPoseId() {
    return PoseId;
}

static void AskExact() {
    ++PoseId;
    Figures.exactReady = false;
    if (ExactAnswerOn) RequestExactAnswer(PoseId, ElephFrame, ElephModelMatrix);
}

void NoteCollisionTest(const CollisionTestRecord& record) {
    Figures.gpuTested = true;
    Figures.gpuError = record.error;
    Figures.gpuCollide = record.answer;
    Figures.stage = CollisionStageName(record.stage);
    Figures.elephPeels = record.elephPeels;
    Figures.hhPeels = record.hhPeels;
    Figures.gpuMs = record.wallMs;
    Figures.gpuTimeMs = GpuTotalMs(record.gpu);
    Figures.gpuDepthMeasured = record.depthMeasured;
    Figures.gpuDepth = record.depth;
    AskExact();
}

void NotePoseReset() {
    Figures.gpuTested = false;
    AskExact();
}

// The request of the start pose: its answer is printed once on standard output, the same line
// import_models prints for the set it writes (reference/start_pose.h).
static uint64_t StartPoseId = 0;

bool TakeCurrentExactAnswer() {
    ExactAnswer answer;
    if (!TakeExactAnswer(&answer) || answer.poseId != PoseId) return false;
#if LAYERCD_EXACT
    if (answer.poseId == StartPoseId && answer.valid) {
        std::printf("%s\n", StartPoseLine(answer.collide, answer.clearance, answer.far).c_str());
        StartPoseId = 0;
    }
#endif
    Figures.exactReady = true;
    Figures.exactValid = answer.valid;
    Figures.exactCollide = answer.collide;
    Figures.exactFar = answer.far;
    Figures.clearance = answer.clearance;
    Figures.exactDepth = answer.depth;
    Figures.exactMs = answer.ms;
    return true;
}

// GLUT is not thread-safe: the worker only publishes, and this timer on the GLUT thread
// asks for the redraw.
constexpr unsigned ExactPollMs = 15;

static void PollExactAnswer(int) {
    if (TakeCurrentExactAnswer() && StatusLineOn) glutPostRedisplay();
    glutTimerFunc(ExactPollMs, PollExactAnswer, 0);
}

void DrawStatusOverlay() {
    if (StatusLineOn) DrawStatusLine(CurrentStatus());
}

void StartStatusLine() {
    if (!ExactAnswerOn) return;
    StartExactWorker();
    AskExact();
    StartPoseId = PoseId;
    glutTimerFunc(ExactPollMs, PollExactAnswer, 0);
}
