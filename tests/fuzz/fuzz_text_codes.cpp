/*
 * Tokenizes arbitrary bytes as control-code text twice, once with the last flag false and once
 * true, and looks up the spelling of every kind the first pass finds. It then expands the same
 * text twice against fixed databases, variable store and screen width whose own texts hold codes.
 * TextCodeGame swaps these globals in when it is built and puts the previous ones back when it is
 * destroyed, so it must stay alive across both expansion calls. The return value says only whether
 * the first tokenization found any code.
 */
#include "builder/database_writer.h"
#include "builder/fuzz_seeds.h"
#include "core/screen_geometry.h"
#include "data/database_model.h"
#include "fuzz_game.h"
#include "fuzz_targets.h"
#include "media/control_code_expansion.h"
#include "media/control_codes.h"
#include "state/variable_store.h"

namespace {

// Values whose texts hold codes again, so that inserted texts and the
// database's second pass are walked too.
struct TextCodeState {
  // Three databases filled the same way by makeFuzzDatabase; only the user one gets an extra type,
  // and the other two differ from it only in kind.
  Database user, changeable, system;
  VariableStore store;
};

const TextCodeState& textCodeState() {
  // Built once on the first call and kept const; each TextCodeGame copies it into the globals, so
  // nothing an expansion writes carries over to the next input.
  static const TextCodeState state = [] {
    TextCodeState made;
    made.user = makeFuzzDatabase();
    // The "open" item holds a code with no closing bracket, so expansion also meets an
    // unterminated code inside a database text.
    addDatabaseType(made.user, "texts", {"t", "n"}, {2000, 1000},
                    {{"coded", {3}, {"\\v[1]\\c[2]\\udb[0:0:1]"}}, {"open", {4}, {"\\s[1"}}});
    made.changeable = makeFuzzDatabase();
    made.changeable.kind = kChangeableDatabase;
    made.system = makeFuzzDatabase();
    made.system.kind = kSystemDatabase;
    // Ten sets of 100 integer variables, each holding 7.
    made.store.variableSets.assign(10, std::vector<int32_t>(100, 7));
    // String variables whose texts are codes themselves, one with an extra closing bracket, so
    // expanding a variable's text is walked as well.
    made.store.stringVariables = {"zero", "\\v[2]", "\\s[1]]", "\\cdb[0:1:1]"};
    made.store.commonSelfInts.assign(4, std::vector<int32_t>(100, -3));
    made.store.commonSelfStrings.assign(4, std::vector<std::string>(5, "\\self[1]"));
    return made;
  }();
  return state;
}

// Puts back what expansion reads and writes, so the target also runs inside
// the test program.
class TextCodeGame {
 public:
  // The member initializers move the current globals out before the body overwrites them;
  // databaseDataVersion is only saved here and put back in the destructor.
  TextCodeGame()
      : user_(std::move(userDatabase)),
        changeable_(std::move(changeableDatabase)),
        system_(std::move(systemDatabase)),
        store_(std::move(variableStore)),
        screenWidth_(screenWidth),
        version_(databaseDataVersion) {
    const TextCodeState& state = textCodeState();
    userDatabase = state.user;
    changeableDatabase = state.changeable;
    systemDatabase = state.system;
    // Runs after all three databases are assigned; the destructor calls it again once the saved
    // ones are moved back.
    linkDatabases();
    variableStore = state.store;
    screenWidth = 640;
  }
  ~TextCodeGame() {
    userDatabase = std::move(user_);
    changeableDatabase = std::move(changeable_);
    systemDatabase = std::move(system_);
    linkDatabases();
    variableStore = std::move(store_);
    screenWidth = screenWidth_;
    databaseDataVersion = version_;
  }
  TextCodeGame(const TextCodeGame&) = delete;
  TextCodeGame& operator=(const TextCodeGame&) = delete;

 private:
  // Declared first, so it is built before the saved copies and destroyed last, after the
  // destructor body has restored the globals.
  FuzzGame game_;  // quiet reports
  Database user_, changeable_, system_;
  VariableStore store_;
  int32_t screenWidth_;
  int32_t version_;
};

}  // namespace

bool fuzzTextCodes(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<size_t> positions;
  std::vector<ControlCodeKind> kinds;
  // The kinds found by this first pass decide the return value.
  tokenizeControlCodes(text, positions, kinds, false);
  const bool found = !kinds.empty();
  // Each spelling is looked up and thrown away, so the spelling lookup runs on every kind the
  // tokenizer emits.
  for (size_t i = 0; i < kinds.size(); ++i) (void)controlCodeSpelling(kinds[i]);
  // Emptied so the second pass starts from empty outputs, as the first one did.
  positions.clear();
  kinds.clear();
  tokenizeControlCodes(text, positions, kinds, true);

  // Must outlive both expansions below; its destructor restores the globals when the function
  // returns.
  TextCodeGame game;
  // As a message shows it (face line, affixes) and as a file name takes it.
  const std::string prefix = "\\c[1]", suffix = "\\v[";
  expandControlCodes(text, 1, 2, 0, false, true, &prefix, &suffix, true);
  expandControlCodes(text, -1, -1, -1, true);
  return found;
}
