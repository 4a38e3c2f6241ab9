#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace zoo {

// The zoo-save tool without its main(): args are the arguments after the program
// name. Exit codes: 0 done (check: "ok"), 1 bad file or input, 2 bad usage.
//   zoo-save dump FILE    prints the snapshot as JSON
//   zoo-save write FILE   reads that JSON on `in` and writes the save file atomically
//   zoo-save check FILE   loads as the game does at start (SaveFile::Read) and prints "ok" or why
//                         the game would start a new game instead; after "ok", a line for each
//                         entry the game ignores and each enclosure it loads otherwise than stored
int RunSaveTool(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err);

} // namespace zoo
