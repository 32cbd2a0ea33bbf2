// The internet command: fetches a URL by GET or POST into a file of the
// game folder or into a string variable, on the download worker.
//
// Argument 1: bit 0 string mode, bit 1 the event waits for the end.
// Argument 2: the string variable (-4 makes the command do nothing).
// Argument 3 (commands of four or more arguments): bit 1 keep the URL in
// UTF-8, bit 2 URL-encode the query, bit 4 POST text 2, bit 5 keep the post
// text in UTF-8, bit 6 URL-encode the whole post text, bit 8 take the
// answer as UTF-8. The UTF-8 bits count only in a UTF-8 game.

#include "net/download_command.h"

#include "core/embedded_blocks.h"
#include "core/error_report.h"
#include "core/globals.h"
#include "core/path_helpers.h"
#include "core/processing_location.h"
#include "core/text_encoding.h"
#include "core/text_helpers.h"
#include "data/game_basic_data.h"
#include "i18n/translate.h"
#include "interpreter/command_arguments.h"
#include "interpreter/command_dispatcher.h"
#include "media/control_code_expansion.h"
#include "net/download_poll.h"
#include "net/download_start.h"
#include "net/download_state.h"
#include "state/game_state_links.h"

namespace {

constexpr int32_t kDoNothing = -4;

std::string expandedText(const EventInterpreter& interpreter, const std::string& text) {
  return expandControlCodes(text, interpreter.mapEventId, interpreter.commonEventIndex, runningMapId(), true);
}

bool gameIsUtf8() { return gameBasicData.fileIsUtf8 == 1; }

std::string toGameCodePage(const std::string& text) { return utf8ToCodePage(text, gameLocaleName()); }

bool cmdDownload(EventInterpreter& interpreter) {
  const EventCommand& command = *interpreter.currentCommand;
  const auto options = static_cast<uint32_t>(argumentAt(command, 1));
  const bool extended = command.intArgs.size() >= 4;
  const auto options2 = extended ? static_cast<uint32_t>(argumentAt(command, 3)) : 0u;
  const auto keepsUtf8 = [&](uint32_t bit) { return (options2 & bit) != 0 && gameIsUtf8(); };

  std::string url = expandedText(interpreter, textAt(command, 0));
  const std::string destination = restoreEscapedCodes(expandedText(interpreter, textAt(command, 1)));
  int32_t* waitTarget = (options & 2) != 0 ? &interpreter.waitDownload : nullptr;
  int32_t variable = argumentAt(command, 2);
  if (variable >= 1'600'000 && variable <= 1'699'999) variable = rebaseLocation(interpreter, variable);

  if (!keepsUtf8(1u << 1)) url = toGameCodePage(url);
  const bool convertText = !keepsUtf8(1u << 8);
  bool post = false;
  std::string body;
  if (extended) {
    if ((options2 & (1u << 2)) != 0) {
      const size_t query = url.find('?');
      if (query != std::string::npos) url = url.substr(0, query + 1) + encodeUrl(url.substr(query + 1));
    }
    if ((options2 & (1u << 4)) != 0 && command.stringArgs.size() >= 3) {
      post = true;
      body = restoreEscapedCodes(expandedText(interpreter, textAt(command, 2)));
      if (!keepsUtf8(1u << 5)) body = toGameCodePage(body);
      if ((options2 & (1u << 6)) != 0) body = encodeUrl(body);
    }
  }
  if (argumentAt(command, 2) == kDoNothing) return true;

  if (!isSafeGamePath(destination, 1)) {
    reportError(true, translateUtf8(u"エラー：ゲームフォルダ外部にはファイル出力/読込はできません([./]も使えません)"),
                destination, formatProcessingLocation());
    return true;
  }
  if (!startDownload(url, destination, (options & 1) != 0, variable, waitTarget, post, body, convertText)) {
    reportError(true, translateUtf8(u"前のインターネット接続が未終了です、以下のURLに接続できませんでした"),
                textAt(command, 0), "");
  }
  return true;
}

void moveDownloadWait(const EventInterpreter* from, EventInterpreter* to) {
  handOverDownloadWait(&from->waitDownload, to ? &to->waitDownload : nullptr);
}

}  // namespace

void installNetLinks() {
  registerCommand(260, cmdDownload, CommandOutcome::result);
  addInterpreterWaitHolder(moveDownloadWait);
  gameStateLinks.downloadValue = downloadValue;
  gameStateLinks.abortDownload = abortDownload;
}
