// The texts of the single-play page and the venue names, for the sample text table: the rows the
// page adds to the shared training texts, and the name of each known venue as the player reads it.
#pragma once

namespace samplegen {

inline constexpr const char* kMenuPageTextLines[] = {
    "TrainingSetupConfiguration;L15;Tuning",
    "TrainingSetupAIOpp0;L15;None",
    "TrainingSetupAIOpp1;L15;1 rider",
    "TrainingSetupAIOpp2;L15;2 riders",
    "TrainingSetupAIOpp3;L15;3 riders",
    "TrainingSetupAIOpp4;L15;4 riders",
    "TrainingSetupAIOpp5;L15;5 riders",
    "TrainingSetupAIOpp6;L15;6 riders",
    "TrainingSetupAIOpp7;L15;7 riders",
    "TrainingSetupAIOptGhostNA;L23;Ghost (none recorded)",
    "BearJunction;L31;Bear Junction",
    "BlackRockPass;L31;Black Rock Pass",
    "BoneyardRaceway;L31;Boneyard Raceway",
    "DiamondSlope;L31;Diamond Slope",
    "HomesteadHill;L31;Homestead Hill",
    "Hornberg;L31;Hornberg",
    "InfinityPark;L31;Infinity Park",
    "Jukkasjarvi;L31;Jukkasjarvi",
    "LakeRush;L31;Lake Rush",
    "LumberRun;L31;Lumber Run",
    "ProspectorMile;L31;Prospector Mile",
    "RodeoRide;L31;Rodeo Ride",
    "ShatterdBridge;L31;Shattered Bridge",
    "ShootoutArena;L31;Shootout Arena",
    "SnakebitLoop;L31;Snakebite Loop",
    "ValdorFalls;L31;Valdor Falls",
    "WhitewidowTrail;L31;Whitewidow Trail",
    "ViperRidge;L31;Viper Ridge",
};

}  // namespace samplegen
