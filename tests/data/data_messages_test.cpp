#include <gtest/gtest.h>

#include "data/data_messages.h"
#include "data_test_support.h"
#include "i18n/translate.h"

namespace {

class DataMessagesTest : public DataFileTest {};

// Every message the readers show must be a key of the message table, in
// both languages; a mistyped key would show "<ERROR STRING>".
TEST_F(DataMessagesTest, EveryMessageIsAKnownKeyInBothLanguages) {
  for (int language : {0, 1}) {
    SCOPED_TRACE(language);
    currentLanguage = language;
    CaughtMessages::get().clear();
    showGameDatMissing("p/Game.dat");
    reportGameDatDamaged();
    showGameDatNewerEditor(315);
    showMapMissing("", "p/");
    showMapMissing("m.mps", "p/m.mps");
    showMapDamaged("m.mps");
    showCommonEventsUnreadable();
    showCommonEventsBroken("p/CommonEvent.dat");
    showCommonEventVersionMismatch();
    showTileSetRecordDamaged();
    showTileSetsUnreadable();
    std::vector<std::string> texts = boxes();
    texts.insert(texts.end(), reports().begin(), reports().end());
    texts.push_back(dataMessageFileTampered("f.dat"));
    texts.push_back(defaultMapName());
    EXPECT_EQ(texts.size(), 13u);
    for (const std::string& text : texts) EXPECT_EQ(text.find(kErrorString), std::string::npos) << text;
    EXPECT_NE(texts[0].find("p/Game.dat"), std::string::npos);
  }
}

}  // namespace
