#include "cd/gpu_timer.h"

#include <GL/glew.h>

#include <vector>

// Written only here: whether timing is possible, the idle query objects, and the spans of the
// test under way (part, query).
static bool TimersOffered = false;
static std::vector<GLuint> IdleQueries;
struct Span {
    GpuPart part;
    GLuint query;
};
static std::vector<Span> Spans;
static bool SpanOpen = false;

void DetectGpuTimers() {
#ifdef __EMSCRIPTEN__
    // A WebGL query's result arrives only after the page returns to the browser's loop, never
    // by the end of the test that read it: the page leaves its passes untimed.
    TimersOffered = false;
#else
    TimersOffered = GLEW_VERSION_3_3 || GLEW_ARB_timer_query;
#endif
}

void BeginGpuPart(GpuPart part) {
    if (!TimersOffered || SpanOpen) return;
    GLuint query = 0;
    if (IdleQueries.empty()) {
        glGenQueries(1, &query);
    } else {
        query = IdleQueries.back();
        IdleQueries.pop_back();
    }
    glBeginQuery(GL_TIME_ELAPSED, query);
    Spans.push_back({part, query});
    SpanOpen = true;
}

void EndGpuPart() {
    if (!SpanOpen) return;
    glEndQuery(GL_TIME_ELAPSED);
    SpanOpen = false;
}

void ReadGpuParts(double ms[GpuPartCount]) {
    EndGpuPart();
    bool ready[GpuPartCount];
    bool timed[GpuPartCount];
    for (int p = 0; p < GpuPartCount; ++p) {
        ms[p] = 0.0;
        ready[p] = true;
        timed[p] = false;
    }
    for (const Span& span : Spans) {
        timed[span.part] = true;
        GLint available = 0;
        glGetQueryObjectiv(span.query, GL_QUERY_RESULT_AVAILABLE, &available);
        if (available == 0) {
            // Still in flight: it is not reused, so nothing ever waits on it.
            ready[span.part] = false;
            glDeleteQueries(1, &span.query);
            continue;
        }
        GLuint64 ns = 0;
        glGetQueryObjectui64v(span.query, GL_QUERY_RESULT, &ns);
        ms[span.part] += 1e-6 * static_cast<double>(ns);
        IdleQueries.push_back(span.query);
    }
    Spans.clear();
    for (int p = 0; p < GpuPartCount; ++p) {
        if (!timed[p] || !ready[p]) ms[p] = -1.0;
    }
}
