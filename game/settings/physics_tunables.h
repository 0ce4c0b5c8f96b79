// The sled's physics tunables: plain globals with their start values, read by the springs, the
// suspension, the contacts, the drag, the track drive, the skis and the sled sounds. The sled tuning
// rescales some of them from the chosen sled options (after putting back their saved base values), so
// they live here beside it. The snow-map switch and the last sampled snow depth are the race world's
// (game/world/collision_hooks.h).
//
// Lengths are world units (100 to the metre), speeds units per second unless stated.
#pragma once

#include <cstdint>

// ---- Suspension ----
extern float gener_susp;           // factor of the spring forces (84)
extern float front_susp;           // extra factor of the ski springs (2.75)
extern float start_impact;         // impact share at zero compression (0)
extern float end_impact;           // impact share at full compression (1)
extern float max_amp;              // spring travel limit +- (20)
extern uint8_t damping;            // spring-end impacts on
extern uint8_t suspension;         // scaled spring forces on
extern uint8_t obstacles_collision;  // springs also probe nearby obstacles
extern uint8_t collisions;         // shown and switched by the debug pages only
extern uint8_t multi_contact;      // several contacts per step
extern float no_sub_frames;        // integration sub-steps per collision step (4)

// ---- Friction ----
extern float ski_fric;             // ski friction of the surface records (335000)
extern float pow_train_fric;       // track friction of the surface records (402400)
extern float loose_grip_side;      // sideways grip of a sliding track (0.8)
extern float loose_grip_front;     // lengthwise grip of a sliding track (0.6)
extern float loose_grip_ski;       // ski grip while the track slides (0.8)
extern float side_factor;          // sideways share of the track friction (0.45)
extern float track_turn_ang;       // turn of the track patches at full steering, radians (11.25 degrees)
extern float acc_steer_red;        // steering grip when driving hard (0.9)
extern float deacc_steer_inc;      // steering grip when braking hard (1.5)

// ---- Snow ----
extern float snow_lift;            // ski lift on deep snow (200000)
extern float trans_fact;           // linear drag factor in deep snow (80)
extern float rot_fact;             // spin drag factor in deep snow (5)
extern float snow_grip_fact;       // grip factor in deep snow (1)

// ---- Sounds ----
extern float track_vol;            // belt sound gain (0.35)
extern float var_vol;              // engine sound gain (0.35)
extern float track_s_pitch;        // belt pitch at standstill (0.5)
extern float track_e_pitch;        // belt pitch from 200 km/h (1)
extern float var_s_pitch;          // cruise engine pitch at 2 km/h (0.5)
extern float var_e_pitch;          // engine pitch at full speed (1)
extern float var_speed_link;       // debug pages only (1)

// ---- Soft-start impulses ----
extern float snow_damp_factor;     // debug pages only (1)
extern float snow_damp_min_speed;  // no soft-start impulse below this approach speed (200)
extern float snow_damp_max_speed;  // end of the soft-start ramp (300)

// ---- Power train ----
extern float track_speed_limit;    // belt speed limit of the throttle, m/s (58.333336)
extern float gas_acc;              // belt acceleration (55)
extern float internal_slow;        // belt losses (10)
extern float follow_ground;        // pull of the belt toward the ground speed (20)
extern float brake;                // belt braking (100)

// ---- Air and contact dynamics ----
extern float air_movability;       // rider weight shift in the air (0.5)
extern float air_stabilization;    // debug pages only (1)
extern float air_gyro_factor;      // pitch from belt speed changes in the air (200000)
extern float lost_cont_rot_reduce; // roll-rate damping at take-off (0.5)
extern float lost_cont_scale_time; // ramp of the weight shift after take-off (0.3)
extern float contact_scale_time;   // landing timer length (1)
extern float lift_fact;            // pitch-torque share of track and skis (0.5)
extern float tip_fact;             // roll-torque share of track and skis (1)
extern float g_tip_start;          // debug pages only (0.55)
extern float lean_grip_gain;       // steering grip gain from forward lean (0.05)
extern float lean_contact_gain;    // contact gain from backward lean (0.1)

// ---- Unlabelled values of the same block ----
extern float top_speed;            // km/h the tuning derives track_speed_limit from (140)
extern float spare_value;          // 10; nothing reads it
// The four-wheel friction model the debug pages show.
extern float quad_front_factor;       // 0.16
extern float quad_front_side_factor;  // 0.6
extern float quad_rear_side_factor;   // 0.2
extern float quad_front_slide_speed;  // 600
extern float quad_rear_slide_speed;   // 600
// The sled body's contact handling.
extern float impact_damage_min_speed;  // impacts below this cost no health (3000)
extern float impact_damage_max_speed;  // impacts above this cost no more (20000)
extern float impact_damage_points;     // health an impact at the top costs (60)
extern float sled_hit_impulse;         // linear impulse of a hull hit (10000)
extern float hit_sound_full_speed;     // impact speed of the loudest hit sound (20000)
extern float scrape_sound_full_speed;  // scrape speed of the loudest scrape sound (6000)
extern float impact_sound_min_speed;   // hit and scrape sounds need more than this (500)
extern float feedback_full_speed;      // impact speed of full force feedback (2000)
extern float shake_min_speed;          // a soft object shakes a sled faster than this (1100)
extern float shake_full_speed;         // full shake from this speed (2400)
// The path following of sleds pulled toward a target state.
extern float follow_ramp_start;      // heading blend starts at this distance (400)
extern float follow_ramp_full;       // heading blend is full from this distance (800)
extern float follow_time_base;       // time base of the pull, seconds (0.02)
extern float follow_damping;         // damping factor (0.5)
extern float follow_position_gain;   // position gain (1)
extern float follow_near_distance;   // damping acts within this distance (1000)
extern float follow_limit_distance;  // full force limit from this distance (3000)
extern float follow_force_limit;     // force limit (8750000)

// ---- Readings for the debug pages ----
extern float g_snow_sink;  // the middle track spring's sink depth, every sub-step
extern float g_snow_fact;  // its sink fraction
extern float gPhysicsPageTopSpeed;  // the speed maximum the debug pages show; a new sled clears it

// Every tunable back to its start value (tests; the program starts with them).
void resetPhysicsTunables();
