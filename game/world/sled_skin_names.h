// The sled skin texture names, part group (0 to 5: seat, seat seen from the own view, hood side, hood
// top and front, front frame, windshield) by skin set (0 to 7). The sled models swap these textures;
// the sample data builder names the sled's textures after them.
#pragma once

inline constexpr const char* kSledSkinTextureNames[6][8] = {
    {"ForarPlats", "ForarPlatsBLACK", "ForarPlatsRED", "x06AerNy1Forarplats", "x06M440Ny1Forarplats",
     "x06M440Ny2Forarplats", "x06M800Ny1Forarplats", "x06M800Ny2Forarplats"},
    {"ForarPlatsFirstP", "ForarPlatsFirstPBLACK", "ForarPlatsFirstPRED", "x06AerNy1ForarplatsFirstP",
     "x06M440Ny1ForarplatsFirstP", "x06M440Ny2ForarplatsFirstP", "x06M800Ny1ForarplatsFirstP",
     "x06M800Ny2ForarplatsFirstP"},
    {"HuvSida", "HuvSidaBLACK", "HuvSidaRED", "x06AerNy1HuvSida", "x06M440Ny1HuvSida", "x06M440Ny2HuvSida",
     "x06M800Ny1HuvSida", "x06M800Ny2HuvSida"},
    {"HuvTopFront", "HuvTopFrontBLACK", "HuvTopFrontRED", "x06AerNy1HuvTopFront", "x06M440Ny1HuvTopFront",
     "x06M440Ny2HuvTopFront", "x06M800Ny1HuvTopFront", "x06M800Ny2HuvTopFront"},
    {"FramVagn", "FramVagn2", "FramVagn", "FramVagn", "FramVagn", "FramVagn", "FramVagn", "FramVagn"},
    {"vindruta", "vindruta2", "vindruta", "vindruta", "vindruta", "vindruta", "vindruta", "vindruta"},
};
