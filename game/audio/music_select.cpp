// selectMusic: what plays in each game situation, by the music settings.
#include "game/settings/game_settings.h"
#include "game/audio/music_player.h"

namespace {

// Plays by the game-music choice: 0 fades out and stops (unless `zeroDoesNothing`), 1 a random track of
// the chosen group, n of 2 or more track n - 2 looping; both fade the old track out and the new one in.
void playByChoice(int volumeSetting, float fadeTime, bool zeroDoesNothing) {
  const int choice = gGameSettings.sound_GameMusic;
  if (choice == 0) {
    if (!zeroDoesNothing) gMusicPlayer.fadeOutAndStop(fadeTime);
  } else if (choice == 1) {
    gMusicPlayer.playRandom(true, true, volumeSetting, fadeTime, gGameSettings.sound_random_index);
  } else if (choice >= 2) {
    gMusicPlayer.play(choice - 2, true, true, true, volumeSetting, fadeTime);
  }
}

void playTitleTrack(int volumeSetting, float fadeTime) { gMusicPlayer.play(0, true, true, true, volumeSetting, fadeTime); }

}  // namespace

void selectMusic(int situation, float fadeTime) {
  const int musicOn = gGameSettings.sound_music_on;
  const int title = gGameSettings.sound_TitleMusicVolume;
  const int game = gGameSettings.sound_GameMusicVolume;
  switch (situation) {
    case kMusicTitle:
      if (musicOn == 1) playTitleTrack(title, fadeTime);
      if (musicOn == 2) playByChoice(title, fadeTime, true);
      break;
    case kMusicRace:
      playByChoice(game, fadeTime, true);
      break;
    case kMusicRaceStart:
      if (musicOn == 2) {
        gMusicPlayer.setVolume(game);
      } else {
        playByChoice(game, fadeTime, false);
      }
      break;
    case kMusicBackToMenus:
      if (musicOn == 1) {
        playTitleTrack(title, fadeTime);
      } else if (musicOn == 2) {
        gMusicPlayer.setVolume(title);
      } else {
        gMusicPlayer.fadeOutAndStop(fadeTime);
      }
      break;
    case kMusicStop:
      gMusicPlayer.fadeOutAndStop(fadeTime);
      break;
    case kMusicTitleSettingChanged:
      if (musicOn == 1) {
        playTitleTrack(title, fadeTime);
      } else if (musicOn == 2) {
        playByChoice(title, fadeTime, false);
      } else {
        gMusicPlayer.fadeOutAndStop(fadeTime);
      }
      break;
    case kMusicGameSettingChanged:
      playByChoice(game, fadeTime, false);
      break;
    case kMusicIntroSong:
      if (musicOn == 1) gMusicPlayer.playNamed(kIntroSongTitle, true, true, false, title, fadeTime);
      break;
    default:
      break;
  }
}
