#pragma once
// A small game for the sound manager: System Database types 1 to 3 list
// sound files that the fixture writes into a game folder of its own, with
// ten spare entries each. Frames are run by hand; the mix is pulled by hand
// when a test needs sounds to end.

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "../platform/files_test_folder.h"
#include "../platform/sound_fixtures.h"
#include "builder/database_writer.h"
#include "core/game_ini_settings.h"
#include "core/globals.h"
#include "core/screen_geometry.h"
#include "data/database_model.h"
#include "data/game_basic_data.h"
#include "media/sound_manager.h"
#include "media/sound_play.h"
#include "platform/handles.h"
#include "platform/sound.h"
#include "state/state_test_support.h"

// One listed sound: file, volume, tempo, loop start in ms.
struct ListedSound {
  std::string file;
  int32_t volume = 0, tempo = 0, loopMs = 0;
};

class SoundManagerTest : public GameStateFixture {
 protected:
  void SetUp() override {
    GameStateFixture::SetUp();
    saved_ = {exeFolder, dataPath, dataFolderName};
    savedUnit_ = frameUnit;
    savedIni_ = gameIniSettings;
    savedBasic_ = gameBasicData;
    exeFolder = folder_.path();
    dataFolderName = "Data/";
    dataPath = exeFolder + dataFolderName;
    frameUnit = 1;
    gameIniSettings.seAndBgm = 3;
    for (const char* sub : {"Data", "Data/bgm", "Data/bgs", "Data/se"}) folder_.folder(sub);

    writeWav("bgm/a.wav", 48000 * 4);
    writeWav("bgm/b.wav", 48000);
    writeWav("bgm/c.wav", 48000);
    writeWav("bgs/rain.wav", 48000);
    writeWav("bgs/wind.wav", 48000);
    writeWav("se/ok.wav", 480);
    writeWav("se/long.wav", 48000);
    setSounds(kSoundBgm, {{"bgm/a.wav"}, {"bgm/b.wav", 80}, {"bgm/c.wav", 50, 150}, {""}, {"bgm/missing.wav"}});
    setSounds(kSoundBgs, {{"bgs/rain.wav"}, {"bgs/wind.wav", 40}});
    setSounds(kSoundSe, {{"se/ok.wav"}, {"se/long.wav", 60, 200}, {"se/missing.wav"}});

    kitDeleteAllSounds();
    ASSERT_EQ(kitSetSoundMixRate(48000), 0);
    soundManager = SoundManager();
    sizeSoundTables();
  }

  void TearDown() override {
    kitRecordSoundCalls(nullptr);
    // Loads leave the kit's settings of their kind behind.
    kitSetSoundStorageType(0);
    kitIgnoreSoundLoopInfo(0);
    soundManager = SoundManager();
    kitDeleteAllSounds();
    exeFolder = saved_[0];
    dataPath = saved_[1];
    dataFolderName = saved_[2];
    frameUnit = savedUnit_;
    gameIniSettings = savedIni_;
    gameBasicData = savedBasic_;
    GameStateFixture::TearDown();
  }

  void writeWav(const std::string& name, int frames, float value = 0.25f) {
    writeFile(name, soundfix::makeWav(std::vector<float>(static_cast<size_t>(frames), value), 1, 48000));
  }
  void writeFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    folder_.file("Data/" + name, std::string(bytes.begin(), bytes.end()));
  }

  // The kind's System Database type: the sounds, then ten spare entries.
  void setSounds(int kind, const std::vector<ListedSound>& sounds) {
    std::vector<DemoEntry> entries;
    for (const ListedSound& s : sounds) entries.push_back({"", {s.volume, s.tempo, s.loopMs}, {s.file}});
    for (int i = 0; i < 10; ++i) entries.push_back({"", {0, 0, 0}, {""}});
    Database made;
    addDatabaseType(made, "sounds", {"file", "volume", "tempo", "loop"}, {2000, 1000, 1001, 1002}, entries);
    systemDatabase.types[static_cast<size_t>(kind + 1)] = made.types[0];
    systemDatabase.definitions[static_cast<size_t>(kind + 1)] = made.definitions[0];
    screenState.tempSoundSlotBase[static_cast<size_t>(kind)] = static_cast<int32_t>(sounds.size());
    screenState.tempSoundSlotsUsed[static_cast<size_t>(kind)] = 0;
  }

  static void setDataVersion(int version) {
    gameBasicData.shortSettings[static_cast<size_t>(gameSetting::dataVersion)] = static_cast<int16_t>(version);
  }

  // Runs frames; each gives the kit levels of the handles, in order.
  static std::vector<std::vector<int>> levelTrace(int frames, const std::vector<int32_t>& handles) {
    std::vector<std::vector<int>> trace;
    for (int f = 0; f < frames; ++f) {
      updateSound();
      std::vector<int> levels;
      for (int32_t h : handles) levels.push_back(kitGetSoundVolume(h));
      trace.push_back(levels);
    }
    return trace;
  }

  // Sound calls of the kit during `run`, with the handles named.
  std::vector<std::string> calls(const std::function<void()>& run) {
    std::vector<std::string> log;
    kitRecordSoundCalls(&log);
    run();
    kitRecordSoundCalls(nullptr);
    // The handle is the word after the call's name.
    for (std::string& line : log) {
      const size_t from = line.find(' ') + 1;
      const size_t to = std::min(line.find(' ', from), line.size());
      for (const auto& [handle, label] : names_)
        if (line.compare(from, to - from, std::to_string(handle)) == 0) line.replace(from, to - from, label);
    }
    return log;
  }
  void name(int32_t handle, const std::string& label) { names_.emplace_back(handle, label); }

  static void mix(int frames) {
    std::vector<float> out(static_cast<size_t>(frames) * 2);
    kitMixSound(out.data(), frames);
  }

  static int reportCount() { return static_cast<int>(reports().size()); }

  TestFolder folder_;

 private:
  std::array<std::string, 3> saved_;
  int32_t savedUnit_ = 1;
  GameIniSettings savedIni_;
  GameBasicData savedBasic_;
  std::vector<std::pair<int32_t, std::string>> names_;
};
