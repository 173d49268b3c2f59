// kestrune-devtool wire …: the wire model from the command line: lines read and written
// again, the "deck" message of a deck folder, and a live snapshot bounded.
#include <iostream>

#include "model/DeckMessage.h"
#include "model/DeckStore.h"
#include "model/LineCodec.h"
#include "model/StarterDeck.h"
#include "model/ValueBounds.h"
#include "tools/devtool/DevTool.h"

namespace kestrune::devtool {
namespace {

int usage() {
  std::cerr << "usage: wire decode | wire deck --data DIR [--rev N] | wire sanitize-live\n";
  return 2;
}

// Every line of standard input, read as a message and written again, or DROP.
int decodeLines() {
  std::string input = readStdin();
  // Ends an unfinished last line, so the find in the loop below always meets a newline. Empty
  // input stays empty and prints nothing.
  if (!input.empty() && input.back() != '\n') input.push_back('\n');
  std::size_t start = 0;
  while (start < input.size()) {
    std::size_t end = input.find('\n', start);
    // The piece keeps its newline. With "a\nb\n" the first round has start 0 and end 1, takes
    // "a\n" and goes on from 2.
    std::string line = input.substr(start, end - start + 1);
    start = end + 1;
    // Each line is drained from a string of its own, so a line that gives no message costs just
    // its own DROP, and the output stays in step with the input.
    auto messages = drainLines(line);
    if (messages.empty())
      std::cout << "DROP\n";
    else
      std::cout << encodeLine(messages.front());
  }
  return 0;
}

// Takes its words by value, because takeOption erases from them.
int deckLine(Args args) {
  std::string data, revText = "1";
  bool hasData = takeOption(args, "--data", data);
  takeOption(args, "--rev", revText);
  if (!hasData || !args.empty()) return usage();
  std::int64_t rev = 0;
  try {
    std::size_t used = 0;
    // stoll throws for text without a number and for one out of range, and the length check
    // refuses a rest such as the x in "3x". All three lead to the usage text and status 2.
    rev = std::stoll(revText, &used);
    if (used != revText.size()) return usage();
  } catch (const std::exception&) {
    return usage();
  }
  DeckLoad load = DeckStore(data).loadDeck();
  if (!load.ok()) {
    std::cout << "deck.json error: " << load.error << "\n";
    return 1;
  }
  // The starter deck is recognised from the bytes that were loaded, not from the decoded layout.
  std::cout << encodeLine(deckMessage(*load.layout, rev, isStarterDeck(load.bytes)));
  return 0;
}

int sanitizeLiveCommand() {
  auto json = parseJson(readStdin());
  if (!json) {
    std::cout << "not JSON\n";
    return 1;
  }
  LiveState state;
  try {
    state = decodeAs<LiveState>(*json);
  } catch (const DecodeError& e) {
    std::cout << "not a live snapshot: " << e.what() << "\n";
    return 1;
  }
  auto text = dumpCompact(sanitizeLive(state).toJson());
  // When no text could be made, this prints a blank line and the status is 1.
  std::cout << text.value_or("") << "\n";
  return text ? 0 : 1;
}

int wireCommand(const Args& given) {
  Args args = given;
  if (args.empty()) return usage();
  // A copy and not a reference, because the erase on the next line moves the remaining words down.
  std::string op = args[0];
  args.erase(args.begin());
  if (op == "decode" && args.empty()) return decodeLines();
  // Passes the remaining words on unchecked, since deckLine takes its own options; the other two
  // operations accept no further words.
  if (op == "deck") return deckLine(args);
  if (op == "sanitize-live" && args.empty()) return sanitizeLiveCommand();
  return usage();
}

}  // namespace

KESTRUNE_DEVTOOL_COMMAND("wire",
                         "  wire decode                 read lines on stdin, print each written again or DROP\n"
                         "  wire deck --data DIR [--rev N]  print the \"deck\" line for the deck in DIR (rev 1)\n"
                         "  wire sanitize-live          read one live snapshot (JSON) on stdin, print it bounded\n",
                         wireCommand);

}  // namespace kestrune::devtool
