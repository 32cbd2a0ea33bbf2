#pragma once
// A test fixture whose messages come out in English, the language being
// put back afterwards.

#include <gtest/gtest.h>

#include "i18n/language.h"

class EnglishMessagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedLanguage_ = currentLanguage;
    currentLanguage = 1;
  }
  void TearDown() override { currentLanguage = savedLanguage_; }

 private:
  int savedLanguage_ = 1;
};
