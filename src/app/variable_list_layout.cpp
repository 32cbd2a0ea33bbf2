/*
 * Builds the debug screen's variable list. collectVariableList reads the System Database naming
 * types and the variable store into four sections of text lines: normal variables per set,
 * strings, system values and system strings. It also keeps a running total. layoutVariableList
 * then places the lines in 320-pixel columns of 10-pixel lines and opens a new page when a column
 * passes the page width. Each page records how many entries came before it and how many are shown
 * by its end.
 */
#include "app/variable_list_layout.h"

#include <algorithm>

#include "app/utf8_cut.h"
#include "data/database_access.h"
#include "data/database_model.h"
#include "data/database_names.h"
#include "i18n/format_message.h"
#include "i18n/translate.h"
#include "state/variable_store.h"

namespace {

constexpr int32_t kColumnWidth = 320;
constexpr int32_t kListLineHeight = 10;
constexpr size_t kShownTextBytes = 32;

// System Database types that name the variables.
constexpr int kNormalNameTypeBase = 14;  // + the variable set
constexpr int kStringNameType = 4;
constexpr int kSystemStringNameType = 5;
constexpr int kSystemValueNameType = 6;

// The entries of one naming type; adds the type to the total.
template <typename MakeLine>
void addNamedEntries(VariableListSection& section, int32_t& total, int type, MakeLine makeLine) {
  const int32_t count = getDatabaseDataCount(systemDatabase, type);
  // A count of 0 or less adds no lines.
  total += count;  // -1 for a missing or empty type
  for (int32_t i = 0; i < count; ++i) section.entries.push_back(makeLine(i, getDatabaseDataName(systemDatabase, type, i)));
}

}  // namespace

VariableListContent collectVariableList() {
  VariableListContent content;
  int32_t& total = content.total;

  VariableListSection normal{translateUtf8(u"■通常変数-----"), {}};
  const std::string normalFormat = translateUtf8(u"■V%d-%.2i:%5d(%s)");
  for (size_t s = 0; s < variableStore.variableSets.size(); ++s) {
    const int32_t set = static_cast<int32_t>(s);
    addNamedEntries(normal, total, kNormalNameTypeBase + set, [&](int32_t i, const std::string& name) {
      // Normal variables live at 2000000 plus 100000 per set plus the index: set 1, index 5 reads
      // 2100005.
      const int32_t value = variableStore.readLocationInt(2'000'000 + 100'000 * set + i);
      return formatMessage(normalFormat, set, i, value, name);
    });
  }
  content.sections.push_back(std::move(normal));

  VariableListSection strings{translateUtf8(u"■文字列変数---"), {}};
  const std::string stringFormat = translateUtf8(u"●S%.2i:%s(%s)");
  addNamedEntries(strings, total, kStringNameType, [&](int32_t i, const std::string& name) {
    // String values are cut to 32 bytes without splitting a character.
    return formatMessage(stringFormat, i, cutUtf8(variableStore.readLocationString(3'000'000 + i), kShownTextBytes),
                         name);
  });
  content.sections.push_back(std::move(strings));

  VariableListSection system{translateUtf8(u"■ｼｽﾃﾑ変数-----"), {}};
  const std::string systemFormat = translateUtf8(u"★Sys%.2i:%5d(%s)");
  addNamedEntries(system, total, kSystemValueNameType, [&](int32_t i, const std::string& name) {
    return formatMessage(systemFormat, i, variableStore.readLocationInt(9'000'000 + i), name);
  });
  content.sections.push_back(std::move(system));

  VariableListSection systemStrings{translateUtf8(u"■ｼｽﾃﾑ文字列(読み取り専用)---"), {}};
  const std::string systemStringFormat = translateUtf8(u"※SysS%.2i:%s(%s)");
  addNamedEntries(systemStrings, total, kSystemStringNameType, [&](int32_t i, const std::string& name) {
    return formatMessage(systemStringFormat, i,
                         cutUtf8(variableStore.readLocationString(9'900'000 + i), kShownTextBytes), name);
  });
  content.sections.push_back(std::move(systemStrings));
  return content;
}

VariableListLayout layoutVariableList(const VariableListContent& content, int32_t screenWidth, int32_t screenHeight,
                                      int32_t screenScale) {
  VariableListLayout layout;
  const int32_t scale = std::max(1, screenScale);
  // The width is rounded down to whole columns, with at least one column. 640 at scale 1 gives
  // (660/320)·320 = 640; 1000 at scale 2 gives 1020/320·320 = 960.
  layout.pageWidth = std::max(kColumnWidth, ((screenWidth / scale) * scale + 20) / kColumnWidth * kColumnWidth);

  int32_t x = 0;
  // The first line starts at y 10, or at 0 when the screen is 18 pixels high or less.
  int32_t y = screenHeight - 8 <= 10 ? 0 : 10;
  int32_t shown = 0;
  layout.pages.emplace_back();
  // Moves to the next column when the line would start at `limit` or lower,
  // and to a new page when that column lies past the page.
  auto place = [&](int32_t limit) {
    // Headers move on at screenHeight−8 and entries at screenHeight−28. At height 480, an entry
    // that would start at y 452 opens the next column.
    if (y >= limit) {
      x += kColumnWidth;
      y = 0;
    }
    // This is reached only after a column step, so y is already 0. The finished page records the
    // entries shown so far, and the new page starts counting from them.
    if (x >= layout.pageWidth) {
      layout.pages.back().shown = shown;
      layout.pages.emplace_back();
      layout.pages.back().shownBefore = shown;
      x = 0;
    }
  };
  for (const VariableListSection& section : content.sections) {
    place(screenHeight - 8);
    layout.pages.back().texts.push_back({x, y, true, section.header});
    y += kListLineHeight;
    for (const std::string& entry : section.entries) {
      place(screenHeight - 28);
      layout.pages.back().texts.push_back({x, y, false, entry});
      y += kListLineHeight;
      // Only entries count toward `shown`; headers do not.
      ++shown;
    }
  }
  layout.pages.back().shown = shown;
  // The x of the last column used on the final page.
  layout.lastColumnX = x;
  return layout;
}
