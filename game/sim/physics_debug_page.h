// The physics debug pages on the race's speed text port: live readings of the local sled and the
// tunables, pages 0 to 12 (12 shows nothing), changed by the local racer's developer keys while a race
// runs; and the registration of a few tunables with the debug page overlay (debug_pages.h). Nothing in
// the race calls either.
//
// Keys (held states of the local racer's developer keys, gDebugKeys): the debug page keys page forward and back, once
// per press. A pair of keys raises (first) or lowers (second) a value by its step x the race frame's
// duration while held, then holds it within its limits: 0 and up (no_sub_frames 1 and up, the sound
// values 0 to 1.4). Single keys switch flags and step the tuning options, once per press.
//   0 General info:       no_sub_frames F1/F2 (1; handed to the local sled's body at once), collisions
//                         F3, camera variant F4, multi_contact F5, obstacles_collision F6, joystick
//                         linearity F7/F8 (0.1)
//   1 Suspension:         gener_susp F1/F2 (50), front_susp F3/F4 (1), start_impact F5/F6 (0.2),
//                         end_impact F7/F8 (0.2), max_amp F9/F10 (2), damping 1, suspension 2
//   2 Friction            pow_train_fric F1/F2 (50000), side_factor F3/F4 (0.1), ski_fric F5/F6 (50000),
//                         loose_grip_side F7/F8, loose_grip_front F9/F10, loose_grip_ski F11/F12,
//                         track_turn_ang 1/2, acc_steer_red 3/4, deacc_steer_inc 5/6 (0.1 each)
//   3 Snow:               snow_depth F1/F2 (10), snow_lift F3/F4 (100000), trans_fact F5/F6 (1),
//                         rot_fact F7/F8 (1), snow_grip_fact F9/F10 (0.5), snow_map 1
//   4 Engine sounds:      the seven sound values F1/F2 ... F11/F12, 1/2 (0.2 each, 0 to 1.4)
//   5 Snow_damping:       factor F1/F2 (0.1), min speed F3/F4, max speed F5/F6 (100 each)
//   6 Power train:        track_speed_limit, gas_acc, internal_slow, follow_ground, brake F1/F2 ...
//                         F9/F10 (10 each)
//   7 Dynamic cheats:     air_movability, air_stabilization F1/F2, F3/F4 (0.1), air_gyro_factor F5/F6
//                         (100000), lost_cont_rot_reduce, lost_cont_scale_time, contact_scale_time F7/F8
//                         ... F11/F12, lift_fact 1/2, tip_fact 3/4, g_tip_start 5/6 (0.1 each)
//   8 LOD and animation:  the last sled model view choice (distance, cosines, view)
//   9 Camera variables:   the current camera's readings
//  10 Tuning variables:   the six tuning factors and options; keys 1 to 6 step the options
//  11 Quad friction:      the four-wheel values F1/F2 ... F9/F10 (0.1, 0.1, 0.1, 100, 100) and the
//                         extensions of the sled's ski and rear track springs
#pragma once

#include <cstdint>

inline constexpr int32_t kPhysicsPageCount = 13;  // 0 ... 12; 12 shows nothing
inline constexpr int32_t kPhysicsFirstPage = 11;

// The page shown now (starts at 11), and the camera variant switch page 0 keeps.
extern int32_t gPhysicsDebugPage;
extern uint8_t gPhysicsPageCameraVariant;

// One frame of the pages (the keys act, then the page is printed). A failing text-port call ends
// through FatalClientError with "qvu_LLTSetCurrentTextPort error" or "qvu_LLTRedrawTextPort error".
void DrawPhysicsDebugPage();
// Back to page 11 with no key held (tests).
void resetPhysicsDebugPage();

// Adds to the debug page overlay the group "Speeds" (the local sled's forward speed and belt speed,
// read-only, in km/h) and the group "Suspension" (gener susp, front susp, start_impact with step 0.5
// and limits 0 to 1, end_impact, max_amp, and the flags damping and suspension, all editable); then
// finishes the pages.
void RegisterPhysicsDebugVariables();
