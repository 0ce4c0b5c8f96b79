/*
 * Defines the physics globals and can put them all back to their start values, with both jobs
 * generated from one list of type, name and value. The list is a macro that applies whatever macro
 * it is given to each row, so a definition and its reset value cannot drift apart. A new tunable
 * needs one row here and a matching extern in the header. The values are independent literals:
 * changing top_speed in its row leaves track_speed_limit at 58.333336.
 */
#include "game/settings/physics_tunables.h"

// Each tunable once, with its start value: the definitions and resetPhysicsTunables both come from it.
#define PHYSICS_TUNABLES(X)                 \
  X(float, gener_susp, 84.0f)               \
  X(float, front_susp, 2.75f)               \
  X(float, start_impact, 0.0f)              \
  X(float, end_impact, 1.0f)                \
  X(float, max_amp, 20.0f)                  \
  X(uint8_t, damping, 1)                    \
  X(uint8_t, suspension, 1)                 \
  X(uint8_t, obstacles_collision, 1)        \
  X(uint8_t, collisions, 1)                 \
  X(uint8_t, multi_contact, 1)              \
  X(float, no_sub_frames, 4.0f)             \
  X(float, ski_fric, 335000.0f)             \
  X(float, pow_train_fric, 402400.0f)       \
  X(float, loose_grip_side, 0.8f)           \
  X(float, loose_grip_front, 0.6f)          \
  X(float, loose_grip_ski, 0.8f)            \
  X(float, side_factor, 0.45f)              \
  X(float, track_turn_ang, 0.19635f)        \
  X(float, acc_steer_red, 0.9f)             \
  X(float, deacc_steer_inc, 1.5f)           \
  X(float, snow_lift, 200000.0f)            \
  X(float, trans_fact, 80.0f)               \
  X(float, rot_fact, 5.0f)                  \
  X(float, snow_grip_fact, 1.0f)            \
  X(float, track_vol, 0.35f)                \
  X(float, var_vol, 0.35f)                  \
  X(float, track_s_pitch, 0.5f)             \
  X(float, track_e_pitch, 1.0f)             \
  X(float, var_s_pitch, 0.5f)               \
  X(float, var_e_pitch, 1.0f)               \
  X(float, var_speed_link, 1.0f)            \
  X(float, snow_damp_factor, 1.0f)          \
  X(float, snow_damp_min_speed, 200.0f)     \
  X(float, snow_damp_max_speed, 300.0f)     \
  X(float, track_speed_limit, 58.333336f)   \
  X(float, gas_acc, 55.0f)                  \
  X(float, internal_slow, 10.0f)            \
  X(float, follow_ground, 20.0f)            \
  X(float, brake, 100.0f)                   \
  X(float, air_movability, 0.5f)            \
  X(float, air_stabilization, 1.0f)         \
  X(float, air_gyro_factor, 200000.0f)      \
  X(float, lost_cont_rot_reduce, 0.5f)      \
  X(float, lost_cont_scale_time, 0.3f)      \
  X(float, contact_scale_time, 1.0f)        \
  X(float, lift_fact, 0.5f)                 \
  X(float, tip_fact, 1.0f)                  \
  X(float, g_tip_start, 0.55f)              \
  X(float, lean_grip_gain, 0.05f)           \
  X(float, lean_contact_gain, 0.1f)         \
  X(float, top_speed, 140.0f)               \
  X(float, spare_value, 10.0f)              \
  X(float, quad_front_factor, 0.16f)        \
  X(float, quad_front_side_factor, 0.6f)    \
  X(float, quad_rear_side_factor, 0.2f)     \
  X(float, quad_front_slide_speed, 600.0f)  \
  X(float, quad_rear_slide_speed, 600.0f)   \
  X(float, impact_damage_min_speed, 3000.0f) \
  X(float, impact_damage_max_speed, 20000.0f) \
  X(float, impact_damage_points, 60.0f)     \
  X(float, sled_hit_impulse, 10000.0f)      \
  X(float, hit_sound_full_speed, 20000.0f)  \
  X(float, scrape_sound_full_speed, 6000.0f) \
  X(float, impact_sound_min_speed, 500.0f)  \
  X(float, feedback_full_speed, 2000.0f)    \
  X(float, shake_min_speed, 1100.0f)        \
  X(float, shake_full_speed, 2400.0f)       \
  X(float, follow_ramp_start, 400.0f)       \
  X(float, follow_ramp_full, 800.0f)        \
  X(float, follow_time_base, 0.02f)         \
  X(float, follow_damping, 0.5f)            \
  X(float, follow_position_gain, 1.0f)      \
  X(float, follow_near_distance, 1000.0f)   \
  X(float, follow_limit_distance, 3000.0f)  \
  X(float, follow_force_limit, 8750000.0f)  \
  X(float, g_snow_sink, 0.0f)               \
  X(float, g_snow_fact, 0.0f)               \
  X(float, gPhysicsPageTopSpeed, 0.0f)

// Supplies the semicolon that the rows leave out. The row for front_susp becomes "float front_susp
// = 2.75f;", and its type has to agree with the extern declaration.
#define DEFINE_TUNABLE(type, name, value) type name = value;
// The start values are all literals, so these globals are set before any constructor of a global
// object runs and can be read from there.
PHYSICS_TUNABLES(DEFINE_TUNABLE)
#undef DEFINE_TUNABLE

void resetPhysicsTunables() {
// The type goes unused here; repeating it would declare a local variable that hides the global and
// leaves it unreset.
#define RESET_TUNABLE(type, name, value) name = value;
  // Overwrites every listed global, including the debug readings at the end of the list, which
  // return to 0. These are plain stores made one after another without a lock, so code running at
  // the same time on another thread could see a mix of old and new values.
  PHYSICS_TUNABLES(RESET_TUNABLE)
#undef RESET_TUNABLE
}

#undef PHYSICS_TUNABLES
