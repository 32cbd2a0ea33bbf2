/*
 * Maps font family names, in Latin and native-script spellings, to ordered lists of replacement
 * face names. Each name points at one of thirteen shared lists: Japanese gothic and mincho in
 * fixed and proportional widths; Latin sans, serif and mono; and Korean, simplified Chinese and
 * traditional Chinese in sans and serif. kitWindowsFaceStandIns builds a hash map keyed by
 * kitNormalizeFontName of every alias on its first call and answers later lookups from it. It
 * returns an empty list for unknown names, and the lookup key is used exactly as passed.
 */
#include "platform/font_aliases.h"

#include <string>
#include <unordered_map>

#include "platform/font_faces.h"

namespace {

using Faces = std::vector<std::string_view>;

// The views point at string literals, which live for the whole program, so the lists can be
// returned by reference. The fixed gothic list ends with a proportional face and the proportional
// list ends with a fixed one; the mincho lists do the same.
const Faces kGothicFixed = {"IPAGothic", "IPAexGothic", "Noto Sans Mono CJK JP", "Noto Sans CJK JP",
                            "Source Han Sans JP", "VL Gothic", "TakaoGothic", "IPAPGothic"};
const Faces kGothicProportional = {"IPAPGothic", "IPAexGothic", "Noto Sans CJK JP", "Source Han Sans JP",
                                   "VL PGothic", "TakaoPGothic", "IPAGothic"};
const Faces kMinchoFixed = {"IPAMincho", "IPAexMincho", "Noto Serif CJK JP", "Source Han Serif JP",
                            "TakaoMincho", "IPAPMincho"};
const Faces kMinchoProportional = {"IPAPMincho", "IPAexMincho", "Noto Serif CJK JP", "Source Han Serif JP",
                                   "TakaoPMincho", "IPAMincho"};
const Faces kSans = {"Liberation Sans", "Arimo", "DejaVu Sans", "Noto Sans", "FreeSans"};
const Faces kSerif = {"Liberation Serif", "Tinos", "DejaVu Serif", "Noto Serif", "FreeSerif"};
const Faces kMono = {"Liberation Mono", "Cousine", "DejaVu Sans Mono", "Noto Sans Mono", "FreeMono"};
const Faces kKoreanSans = {"Noto Sans CJK KR", "Source Han Sans KR", "NanumGothic", "UnDotum", "Baekmuk Gulim"};
const Faces kKoreanSerif = {"Noto Serif CJK KR", "Source Han Serif KR", "NanumMyeongjo", "UnBatang",
                            "Baekmuk Batang"};
const Faces kChineseSans = {"Noto Sans CJK SC", "Source Han Sans SC", "WenQuanYi Micro Hei", "WenQuanYi Zen Hei",
                            "Droid Sans Fallback"};
// Both Chinese serif lists end with a sans face for the same script.
const Faces kChineseSerif = {"Noto Serif CJK SC", "Source Han Serif SC", "AR PL UMing CN", "AR PL SungtiL GB",
                             "Noto Sans CJK SC"};
const Faces kTaiwanSans = {"Noto Sans CJK TC", "Source Han Sans TC", "WenQuanYi Zen Hei", "Droid Sans Fallback"};
const Faces kTaiwanSerif = {"Noto Serif CJK TC", "Source Han Serif TC", "AR PL UMing TW", "AR PL Mingti2L Big5",
                            "Noto Sans CJK TC"};

// Holds one spelling and the list shared by every spelling that maps to it. The spelling is
// normalized only when the table is built.
struct Alias {
  std::string_view windowsName;
  const Faces* faces;
};

// Full-width and half-width spellings, with and without a space, are separate entries. If two of
// them normalize to the same key, emplace keeps the first entry's list.
const Alias kAliases[] = {
    {"ＭＳ ゴシック", &kGothicFixed}, {"MS Gothic", &kGothicFixed}, {"ＭＳゴシック", &kGothicFixed},
    {"BIZ UDGothic", &kGothicFixed}, {"BIZ UDゴシック", &kGothicFixed}, {"Osaka－等幅", &kGothicFixed},
    {"ＭＳ Ｐゴシック", &kGothicProportional}, {"MS PGothic", &kGothicProportional},
    {"MS UI Gothic", &kGothicProportional}, {"Meiryo", &kGothicProportional},
    {"メイリオ", &kGothicProportional}, {"Meiryo UI", &kGothicProportional},
    {"Yu Gothic", &kGothicProportional}, {"游ゴシック", &kGothicProportional},
    {"Yu Gothic UI", &kGothicProportional}, {"Yu Gothic Medium", &kGothicProportional},
    {"游ゴシック Medium", &kGothicProportional}, {"BIZ UDPGothic", &kGothicProportional},
    {"BIZ UDPゴシック", &kGothicProportional}, {"HGPGothicE", &kGothicProportional},
    {"HGPゴシックE", &kGothicProportional}, {"HGGothicE", &kGothicFixed}, {"HGゴシックE", &kGothicFixed},
    {"HGMaruGothicMPRO", &kGothicProportional}, {"HG丸ｺﾞｼｯｸM-PRO", &kGothicProportional},
    {"Osaka", &kGothicProportional},
    {"ＭＳ 明朝", &kMinchoFixed}, {"MS Mincho", &kMinchoFixed}, {"ＭＳ明朝", &kMinchoFixed},
    {"BIZ UDMincho", &kMinchoFixed}, {"BIZ UD明朝", &kMinchoFixed},
    {"ＭＳ Ｐ明朝", &kMinchoProportional}, {"MS PMincho", &kMinchoProportional},
    {"Yu Mincho", &kMinchoProportional}, {"游明朝", &kMinchoProportional},
    {"HGMinchoE", &kMinchoFixed}, {"HG明朝E", &kMinchoFixed},
    {"HGPMinchoE", &kMinchoProportional}, {"HGP明朝E", &kMinchoProportional},
    {"Arial", &kSans}, {"Segoe UI", &kSans}, {"Tahoma", &kSans}, {"Verdana", &kSans},
    {"Microsoft Sans Serif", &kSans}, {"MS Sans Serif", &kSans}, {"Calibri", &kSans},
    {"System", &kSans}, {"Trebuchet MS", &kSans}, {"Arial Black", &kSans}, {"Helvetica", &kSans},
    {"Times New Roman", &kSerif}, {"MS Serif", &kSerif}, {"Georgia", &kSerif}, {"Cambria", &kSerif},
    {"Century", &kSerif}, {"Times", &kSerif},
    {"Courier New", &kMono}, {"Courier", &kMono}, {"Consolas", &kMono}, {"Lucida Console", &kMono},
    {"Terminal", &kMono}, {"Fixedsys", &kMono},
    {"Malgun Gothic", &kKoreanSans}, {"맑은 고딕", &kKoreanSans}, {"Gulim", &kKoreanSans},
    {"굴림", &kKoreanSans}, {"GulimChe", &kKoreanSans}, {"굴림체", &kKoreanSans}, {"Dotum", &kKoreanSans},
    {"돋움", &kKoreanSans}, {"Batang", &kKoreanSerif}, {"바탕", &kKoreanSerif},
    {"BatangChe", &kKoreanSerif}, {"바탕체", &kKoreanSerif}, {"Gungsuh", &kKoreanSerif}, {"궁서", &kKoreanSerif},
    {"Microsoft YaHei", &kChineseSans}, {"微软雅黑", &kChineseSans}, {"SimHei", &kChineseSans},
    {"黑体", &kChineseSans}, {"DengXian", &kChineseSans}, {"等线", &kChineseSans},
    {"SimSun", &kChineseSerif}, {"宋体", &kChineseSerif}, {"NSimSun", &kChineseSerif},
    {"新宋体", &kChineseSerif}, {"SimSun-ExtB", &kChineseSerif}, {"中易宋体", &kChineseSerif},
    {"KaiTi", &kChineseSerif}, {"楷体", &kChineseSerif}, {"FangSong", &kChineseSerif}, {"仿宋", &kChineseSerif},
    {"Microsoft JhengHei", &kTaiwanSans}, {"微軟正黑體", &kTaiwanSans},
    {"PMingLiU", &kTaiwanSerif}, {"新細明體", &kTaiwanSerif}, {"MingLiU", &kTaiwanSerif},
    {"細明體", &kTaiwanSerif}, {"DFKai-SB", &kTaiwanSerif}, {"標楷體", &kTaiwanSerif},
};

}  // namespace

const std::vector<std::string_view>& kitWindowsFaceStandIns(std::string_view normalizedName) {
  // Built once, on the first call. Initializing a function-local static is thread-safe, and the
  // map is allocated and never destroyed, so it stays valid for the rest of the program.
  static const auto* table = [] {
    auto* t = new std::unordered_map<std::string, const Faces*>();
    for (const Alias& a : kAliases) t->emplace(kitNormalizeFontName(a.windowsName), a.faces);
    return t;
  }();
  static const Faces none;
  // Copies into a std::string because the map is keyed by std::string and its find accepts only
  // that key type.
  auto it = table->find(std::string(normalizedName));
  // Unknown names get the empty static list, so callers always receive a valid reference.
  return it == table->end() ? none : *it->second;
}

// Returns the fixed-width Japanese gothic list, the same object the aliases point at.
const std::vector<std::string_view>& kitJapaneseGothicFaces() { return kGothicFixed; }
