// The bound board entry points: none in this program.
#include "platform/glide.h"

namespace platform {

namespace {
GlideProcs gBound{};
bool gIsBound = false;
}  // namespace

const GlideProcs& glide() { return gBound; }

bool glideBound() { return gIsBound; }

void bindGlide(const GlideProcs* procs) {
  gBound = procs != nullptr ? *procs : GlideProcs{};
  gIsBound = procs != nullptr;
}

}  // namespace platform
