// TEMPORARY STAND-IN: see race_session_standin.h.
#include "game/race/race_session_standin.h"

void loadHudResources() {}
void InitProducerViewLabels() {}
void initGameEventPools() {}
void resetCurvePool() {}
void InitTextPortHud() {}
void endGame() {}
void runGameFrame() {}
