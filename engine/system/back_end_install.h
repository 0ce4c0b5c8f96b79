// Registering the back ends with the layers below them: the built-in tables of renderer kinds 1, 2
// and 4 with the renderer dispatch (engine/data/texture_dispatch.h) and the software renderer's
// entries that the colour port and the pipeline call (engine/scene/soft_renderer_hooks.h). The video
// layer's start and the engine start call it; calling it again changes nothing.
#pragma once

void qv_InstallBuiltInBackEnds();
