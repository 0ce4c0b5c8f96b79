// The race HUD's per-frame routines (slots of gHudOverlayPort, hud_overlays.h).
#pragma once

// The race step's HUD pass on a machine that shows the race: the HUD port made current, every slot
// hidden, then by the camera mode the status display (own view and chase camera, unless a replay still
// runs the local racer's start run) or, under the producer, what its scene's HUD mode asks (0 the
// pre-start display, 1 the status display outside replays). Past the pre-start phase, while the
// producer's label is shown: the bar under it and in a replay the progress bar.
void drawRaceHud(bool preStart);
// The status display of a running race: race-end countdown, status panel, map, meters, standings and
// pop-ups, the stunt pop-ups of a new stunt score, position, times, stunt score, gate and lap numbers,
// gate marks and the next-gate circle, the connection warning, the hint after the local finish, the
// message lines and the label bar.
void drawSpeedAndTimes();
// The pre-start display: the network racers' ready list or the start prompt, and the fade-in; the
// standings are updated either way.
void drawWaitingText();
// The race-over fade (dark from 3 s to 5 s after the race is declared over) and the race-over picture;
// in a stunt contest the picture also once a limit is reached.
void drawRaceOverFade();
// The producer's label line on its text port (cleared when the label is off).
void drawCameraLabel();
// The engine draws the HUD port's visible slots.
void drawHudOverlays();
// The HUD's turn in the race step's sound pass, between the engine sound and the listener. It has
// nothing to do: the pop-ups play their sounds when they start (HudPopups::update, at most once each,
// only with "voice_on") and the message lines their click when chat arrives, both in the HUD pass.
void hudSoundStep();
